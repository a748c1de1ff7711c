// CharacterController: the component side of the character motor.
#include "platform/physics/character_controller.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/physics.hpp"

#include <algorithm>

namespace rf {

// Carries state between the object's transform and the motor that does the actual moving. A move
// first hands the motor the current settings and any position change made elsewhere, then runs the
// motor, then copies its position back to the object. A transform signature that differs from the
// stored one means that someone else moved the object. Position goes in before height, because a
// height change shifts the motor's position.
void CharacterController::syncMotor() {
  if (!motor_) return;
  Transform& t = transform();
  const Vec3 s = glm::abs(t.lossyScale());
  motor_->setRadius(radius * std::max(s.x, s.z));
  motor_->setCenter(t.rotation() * (center * t.lossyScale()));
  motor_->setStepOffset(stepOffset);
  motor_->setSlopeLimit(slopeLimit);
  motor_->setSkinWidth(skinWidth);
  if (motor_->layer() != gameObject().layer()) motor_->setLayer(gameObject().layer());
  const std::uint64_t sig = transformSignature(t);
  if (sig != signature_) {
    motor_->setPosition(t.position());  // written directly: a teleport
    signature_ = sig;
  }
  const float h = height * s.y;
  if (h != appliedHeight_) {
    const bool first = appliedHeight_ < 0;
    appliedHeight_ = h;
    if (first) {
      motor_->setHeight(h);
      motor_->setPosition(t.position());  // a new controller stands where its object is
    } else {
      motor_->setHeight(h);
      // At scale 1, shrinking from 2 to 1 lowers the motor's position by 0.5, and the object must
      // follow.
      placeObject();
    }
  }
}

void CharacterController::placeObject() {
  transform().setPosition(motor_->position());
  // Taken after the write, so the motor's own result isn't mistaken for a teleport at the next
  // sync.
  signature_ = transformSignature(transform());
}

void CharacterController::setHeight(float h) {
  height = h;
  syncMotor();
}

std::uint32_t CharacterController::move(const Vec3& displacement) {
  if (!motor_ || !isActiveAndEnabled()) {
    world().log().warning("CharacterController.move called on the inactive controller of '" + gameObject().name() + "'");
    return kCollidedNone;
  }
  syncMotor();
  const std::uint32_t flags = motor_->move(displacement, world().time().deltaTime);
  placeObject();
  if (!motor_->hits().empty()) world().service<Physics>().deliverControllerHits(*this, motor_->hits());
  return flags;
}

}  // namespace rf
