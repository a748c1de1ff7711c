#include "platform/physics/trigger_sensor.hpp"

#include "platform/physics/collider.hpp"

#include <algorithm>

namespace rf {

bool TriggerSensor::isDetected(const GameObject& obj) const {
  return std::find(detected_.begin(), detected_.end(), &obj) != detected_.end();
}
void TriggerSensor::OnTriggerEnter(Collider&) {}
void TriggerSensor::OnTriggerExit(Collider&) {}
void TriggerSensor::OnDisable() {}
void TriggerSensor::OnDestroy() {}
void TriggerSensor::LateUpdate() {}
void TriggerSensor::FixedUpdate() {}
void TriggerSensor::refresh() {}
GameObject* TriggerSensor::targetOf(Collider&) const { return nullptr; }
bool TriggerSensor::passes(const GameObject&) const { return false; }
bool TriggerSensor::sees(const GameObject&) const { return true; }
void TriggerSensor::lose(std::size_t) {}

}  // namespace rf
