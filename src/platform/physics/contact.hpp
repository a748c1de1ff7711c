// What contact callbacks and scene queries hand to game code: hits, collisions and controller
// contacts, each naming the collider met (never a Bullet object).
#pragma once

#include "platform/math/math.hpp"

#include <vector>

namespace rf {

class Collider;
class Rigidbody;
class CharacterController;
class GameObject;
class Transform;

// A query hit. `collider` is the shape that was hit; transform() and gameObject() name its
// rigid body's object when it has one (the object that moves), else the collider's own.
struct RaycastHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const;
  Transform& transform() const;
  GameObject& gameObject() const;
};

struct ContactPoint {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};  // points away from the other collider, towards the receiver
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// The other side of a collision, as seen by the receiving object.
struct Collision {
  Collider* collider = nullptr;     // the other collider
  Rigidbody* rigidbody = nullptr;   // its rigid body, if it has one
  Vec3 relativeVelocity{0, 0, 0};   // the receiver's velocity relative to the other at impact
  std::vector<ContactPoint> contacts;
  // The other's rigid body object when it has one, else the other collider's object.
  Transform& transform() const;
  GameObject& gameObject() const;
};

// A character controller touching a collider during its move.
struct ControllerColliderHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  Vec3 moveDirection{0, 0, 0};
  float moveLength = 0;
  Rigidbody* rigidbody() const;
  Transform& transform() const;
  GameObject& gameObject() const;  // the collider's object
};

}  // namespace rf
