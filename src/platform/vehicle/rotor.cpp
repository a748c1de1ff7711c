#include "platform/vehicle/rotor.hpp"

#include "platform/core/world.hpp"

#include <cmath>

namespace rf {

void HelicopterRotor::Update() {
  const float step = speed * world().time().deltaTime;
  const float len = glm::length(axis);
  if (step == 0 || !std::isfinite(step) || !(len > 1e-6f)) return;
  Transform& t = transform();
  // Kept to one turn so long flights do not lose precision in the angle.
  t.setLocalRotation(t.localRotation() * math::angleAxis(std::fmod(step, 360.0f), axis / len));
}

}  // namespace rf
