// Rigidbody: makes its object move under physics. Its solid colliders (on its object and below,
// down to the next rigid body) form one body; the physics writes the body's pose back to the
// object after every step.
//
// Contract:
// - Forces act on dynamic bodies only (not kinematic ones, nor a body on a character
//   controller's object, which follows the controller). Continuous forces (ForceMode::Force,
//   Acceleration) apply during the next physics step, then are cleared.
// - Writing the object's position teleports the body (a kinematic one moves there during the
//   next step, pushing what is in the way).
// - The fields take effect at the next physics step; the setters at once.
#pragma once

#include "platform/core/component.hpp"
#include "platform/physics/physics_types.hpp"

#include <cstdint>
#include <vector>

namespace rf {

class Physics;
class PhysicsWorld;
class Collider;

class Rigidbody : public Component {
public:
  static constexpr const char* kTypeName = "Rigidbody";
  static void describe(TypeBuilder<Rigidbody>& b) {
    b.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotation", &Rigidbody::freezeRotation);
  }

  float mass = 1;            // kilograms
  float drag = 0;            // linear damping per second
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;  // moved by its transform only
  bool freezeRotation = false;

  void setKinematic(bool k);
  void setUseGravity(bool g);
  void setMass(float m);
  void setFreezeRotation(bool f);

  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // radians per second
  void setAngularVelocity(const Vec3& w);
  Vec3 position() const;         // of the body, as of the last step or teleport
  Quat rotation() const;
  Vec3 worldCenterOfMass() const;
  bool isSleeping() const;
  void wakeUp();

  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);  // in the object's frame
  void addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  // A push away from `center` that weakens linearly to nothing at `radius` from it (measured to
  // the body's nearest point; radius 0: full force everywhere), as if the centre were
  // `upwardsModifier` lower.
  void addExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The body behind it, for engine code that works on it directly: null and 0 while the
  // component is not registered with a physics world.
  PhysicsWorld* physicsWorld() const { return bodies(); }
  BodyId bodyId() const { return bind_.physics ? bind_.body : 0; }
  std::uint32_t bodyGroup() const { return bind_.group; }

private:
  friend class Physics;
  PhysicsWorld* bodies() const;
  struct Binding {
    Physics* physics = nullptr;      // set while registered
    std::size_t index = 0;           // in the physics' rigid body list
    BodyId body = 0;
    std::uint32_t group = 0;
    std::vector<Collider*> members;  // in shape order
    bool dirty = false;              // members or their poses changed: rebuild the shapes
    std::uint64_t signature = 0;     // of the transform chain last seen or written
    // Settings last handed to the physics.
    float mass = 1, drag = 0, angularDrag = 0.05f;
    bool useGravity = true, freezeRotation = false;
    BodyType type = BodyType::Dynamic;
    bool moved = false;              // its transform or an ancestor changed since the last sync
    // Whether a controller shares its object, as of the owner epoch and component count noted.
    bool onController = false;
    std::uint64_t controllerEpoch = 0;
    std::size_t controllerComponents = 0;
  };
  Binding bind_;
};

}  // namespace rf
