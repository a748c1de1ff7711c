// CharacterController: moves its object with move(), sliding along walls, climbing steps up to
// stepOffset and slopes up to slopeLimit, and reports ground and contacts. It is a collider:
// triggers and rays see its capsule, and it is listed by overlaps.
//
// Contract:
// - The capsule is upright, `height` tall, centred at the object's position + center (center
//   and sizes scale with the object), and keeps skinWidth away from what it touches.
// - move() starts from the object's position (a position written directly takes effect), goes
//   as far as it can, writes the new position back and returns the collision flags. Every
//   collider it touched gets an OnControllerColliderHit on the components of its object,
//   before move() returns.
// - isGrounded() and collisionFlags() describe the last move; velocity() is its actual
//   displacement over the frame time.
// - Changing height keeps the feet where they are (the object moves by half the change).
// - While disabled it is out of the physics and move() does nothing.
#pragma once

#include "platform/physics/character_motor.hpp"
#include "platform/physics/collider.hpp"

#include <memory>

namespace rf {

class CharacterController : public Collider {
public:
  static constexpr const char* kTypeName = "CharacterController";
  static void describe(TypeBuilder<CharacterController>& b) {
    b.inherit<Collider>()
        .field("center", &CharacterController::center)
        .field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepOffset", &CharacterController::stepOffset)
        .field("skinWidth", &CharacterController::skinWidth);
  }

  Vec3 center{0, 0, 0};
  float radius = 0.5f;
  float height = 2.0f;
  float slopeLimit = 45.0f;  // degrees
  float stepOffset = 0.3f;
  float skinWidth = 0.01f;

  std::uint32_t move(const Vec3& displacement);
  void setHeight(float h);  // at once, keeping the feet in place
  bool isGrounded() const { return motor_ && motor_->grounded(); }
  std::uint32_t collisionFlags() const { return motor_ ? motor_->flags() : kCollidedNone; }
  Vec3 velocity() const { return motor_ ? motor_->velocity() : Vec3(0); }

  std::optional<ShapeDesc> shape(const Vec3&) const override { return std::nullopt; }

private:
  friend class Physics;
  // Hands fields, scale, layer and a directly written position to the motor.
  void syncMotor();
  void placeObject();  // the object follows the motor
  std::unique_ptr<CharacterMotor> motor_;
  float appliedHeight_ = 2.0f;
  std::uint64_t signature_ = 0;  // of the transform chain the motor last matched
};

}  // namespace rf
