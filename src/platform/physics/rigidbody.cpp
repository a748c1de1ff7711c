// Rigidbody: registration, setters that apply at once, velocities and forces.
#include "platform/physics/rigidbody.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/physics.hpp"

namespace rf {

// Registration hands the component itself to the physics service; until then bind_.physics is null
// and the calls below have no body to reach.
void Rigidbody::OnEnable() { world().service<Physics>().add(*this); }
void Rigidbody::OnDisable() {
  if (bind_.physics) bind_.physics->remove(*this);
}
// Covers a component destroyed while still registered; the null test skips one that is not.
void Rigidbody::OnDestroy() {
  if (bind_.physics) bind_.physics->remove(*this);
}

// Null while unregistered, so callers test it: readers then return a fallback, while writers and
// forces drop the call without keeping it for later.
PhysicsWorld* Rigidbody::bodies() const { return bind_.physics ? &bind_.physics->bodies() : nullptr; }

// The field is written first because applySettings receives the whole component, not the new
// value. Unregistered, the field alone keeps the setting.
void Rigidbody::setKinematic(bool k) {
  isKinematic = k;
  if (bind_.physics) bind_.physics->applySettings(*this);
}
void Rigidbody::setUseGravity(bool g) {
  useGravity = g;
  if (bind_.physics) bind_.physics->applySettings(*this);
}
void Rigidbody::setMass(float m) {
  mass = m;
  if (bind_.physics) bind_.physics->applySettings(*this);
}
void Rigidbody::setFreezeRotation(bool f) {
  freezeRotation = f;
  if (bind_.physics) bind_.physics->applySettings(*this);
}

Vec3 Rigidbody::velocity() const {
  auto* w = bodies();
  return w ? w->linearVelocity(bind_.body) : Vec3(0);
}
// Unlike the settings above, a velocity has no field here: set before registration, it is lost.
void Rigidbody::setVelocity(const Vec3& v) {
  if (auto* w = bodies()) w->setLinearVelocity(bind_.body, v);
}
Vec3 Rigidbody::angularVelocity() const {
  auto* w = bodies();
  return w ? w->angularVelocity(bind_.body) : Vec3(0);
}
void Rigidbody::setAngularVelocity(const Vec3& v) {
  if (auto* w = bodies()) w->setAngularVelocity(bind_.body, v);
}
Vec3 Rigidbody::position() const {
  auto* w = bodies();
  return w ? w->position(bind_.body) : transform().position();
}
Quat Rigidbody::rotation() const {
  auto* w = bodies();
  return w ? w->rotation(bind_.body) : transform().rotation();
}
// The fallback is the object's origin, which need not be its centre of mass.
Vec3 Rigidbody::worldCenterOfMass() const {
  auto* w = bodies();
  return w ? w->centerOfMass(bind_.body) : transform().position();
}
bool Rigidbody::isSleeping() const {
  auto* w = bodies();
  return w && w->sleeping(bind_.body);
}
void Rigidbody::wakeUp() {
  if (auto* w = bodies()) w->wakeUp(bind_.body);
}

void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
  if (auto* w = bodies()) w->addForce(bind_.body, f, mode);
}
// Turns the force by the transform's rotation, not the body's: with the object turned 90 degrees
// about Y, (0, 0, 1) becomes (1, 0, 0). addForce then does the registration test.
void Rigidbody::addRelativeForce(const Vec3& f, ForceMode mode) { addForce(transform().rotation() * f, mode); }
void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& p, ForceMode mode) {
  if (auto* w = bodies()) w->addForceAtPosition(bind_.body, f, p, mode);
}
void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
  if (auto* w = bodies()) w->addTorque(bind_.body, t, mode);
}
// Same turn into world axes as addRelativeForce, here for the torque's axis.
void Rigidbody::addRelativeTorque(const Vec3& t, ForceMode mode) { addTorque(transform().rotation() * t, mode); }
void Rigidbody::addExplosionForce(float force, const Vec3& center, float radius, float upwards, ForceMode mode) {
  if (auto* w = bodies()) w->addExplosionForce(bind_.body, force, center, radius, upwards, mode);
}

}  // namespace rf
