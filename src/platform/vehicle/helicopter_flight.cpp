#include "platform/vehicle/helicopter_flight.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"

#include <cmath>

namespace rf {

void HelicopterFlight::describe(TypeBuilder<HelicopterFlight>& b) {
  b.field("engineForce", &HelicopterFlight::engineForce)
      .field("maxEngineForce", &HelicopterFlight::maxEngineForce)
      .field("hoverForce", &HelicopterFlight::hoverForce)
      .field("lift", &HelicopterFlight::lift)
      .field("tiltAngle", &HelicopterFlight::tiltAngle)
      .field("bankAngle", &HelicopterFlight::bankAngle)
      .field("turnSpeed", &HelicopterFlight::turnSpeed)
      .field("tiltSpeed", &HelicopterFlight::tiltSpeed)
      .field("linearDamping", &HelicopterFlight::linearDamping)
      .field("groundDistance", &HelicopterFlight::groundDistance)
      .order(1000);
}

namespace {

float stick(float v) { return std::isfinite(v) ? math::clamp(v, -1, 1) : 0.0f; }

// The rotation taking `from` to `to` as a world-space rotation vector (radians).
Vec3 rotationBetween(const Quat& from, const Quat& to) {
  Quat d = to * math::inverse(from);
  if (d.w < 0) d = -d;  // the short way round
  const Vec3 v(d.x, d.y, d.z);
  const float s = glm::length(v);
  if (s < 1e-6f) return Vec3(0);
  return v * (2.0f * std::atan2(s, d.w) / s);
}

}  // namespace

void HelicopterFlight::setControls(float turn, float forward) {
  turn_ = stick(turn);
  forward_ = stick(forward);
}

void HelicopterFlight::OnEnable() { landed_ = probed_ = false; }

bool HelicopterFlight::probeGround(const Rigidbody& rb) {
  const PhysicsWorld* w = rb.physicsWorld();
  const BodyId id = rb.bodyId();
  if (!w || id == 0) return false;
  QueryFilter f{w->collisionMask(w->layer(id)), QueryTriggers::Ignore, id, rb.bodyGroup()};
  const float reach = std::isfinite(groundDistance) ? std::max(groundDistance, 0.0f) : 0.0f;
  return w->raycast(transform().position(), vec3::down, reach, f).has_value();
}

void HelicopterFlight::FixedUpdate() {
  Rigidbody* rb = getComponent<Rigidbody>();
  if (!rb) return;
  // Parked with the rotor still, asleep (or moved only by others, kinematic) where it last
  // looked, it rests on the same ground: a map's idle helicopters need no ray every step.
  const Vec3 here = transform().position();
  if (!probed_ || here != probedAt_ || engineForce > 0 || !(rb->isKinematic || rb->isSleeping())) {
    landed_ = probeGround(*rb);
    probed_ = true;
    probedAt_ = here;
  }
  PhysicsWorld* w = rb->physicsWorld();
  const BodyId id = rb->bodyId();
  if (!w || id == 0 || w->type(id) != BodyType::Dynamic) return;

  engineForce = std::isfinite(engineForce) ? math::clamp(engineForce, 0, std::max(maxEngineForce, 0.0f)) : 0.0f;
  const float dt = world().time().deltaTime;
  const float mass = w->mass(id);
  const float g = glm::length(w->gravity());
  const Quat q = rb->rotation();
  const Vec3 up = q * vec3::up;

  // Lift along the rotor's axis: at hoverForce it carries the weight.
  if (engineForce > 0 && hoverForce > 0) rb->addForce(up * (mass * g * lift * engineForce / hoverForce));
  const Vec3 v = rb->velocity();
  // A force wakes the body: below a crawl the air's drag is nothing, and a parked helicopter
  // may go to sleep.
  constexpr float kStill = 0.01f;  // metres a second
  if (linearDamping > 0 && glm::length(v) > kStill) rb->addForce(-v * (linearDamping * mass));

  // Without the rotor turning there is nothing to steer with: it just falls.
  if (engineForce <= 0 || dt <= 0) return;
  if (landed_ && forward_ == 0 && turn_ == 0) return;  // resting on its skids: let the ground hold it
  const Vec3 f = q * vec3::forward;
  const float heading = (f.x * f.x + f.z * f.z) > 1e-8f ? std::atan2(f.x, f.z) * math::kRad2Deg : 0.0f;
  const Quat target = math::angleAxis(heading, vec3::up) * math::angleAxis(forward_ * tiltAngle, vec3::right) *
                      math::angleAxis(-turn_ * bankAngle, vec3::forward);
  const Vec3 wanted =
      rotationBetween(q, target) * std::max(tiltSpeed, 0.0f) + vec3::up * (turn_ * turnSpeed * math::kDeg2Rad);
  // Eases the spin towards the wanted one rather than snapping, so knocks still show.
  const float k = 1.0f - std::exp(-8.0f * dt);
  const Vec3 spin = rb->angularVelocity();
  rb->setAngularVelocity(spin + (wanted - spin) * k);
}

}  // namespace rf
