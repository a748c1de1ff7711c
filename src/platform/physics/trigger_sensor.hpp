// TriggerSensor: keeps the list of objects inside the trigger collider on its own object.
//
// Contract:
// - An object is detected when one of its colliders (a trigger's own volume excluded) is inside
//   the volume, its layer is in detectOnLayers and, when requireTag is set, its tag matches. With
//   detectRoot the object reported is the collider's root object, else the collider's own object.
// - With lineOfSight, an object inside the volume is detected only while a ray from the sensor to
//   it meets nothing on blockingLayers; this is re-tested a few times per second.
// - detected() is in detection order. onDetection is raised once per newly detected object;
//   onLostDetection when it leaves the volume, its view is blocked, it is disabled or deactivated,
//   or it is destroyed (raised before it goes: the list never holds a destroyed object).
// - Disabling the sensor loses everything it detected.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/physics/physics_types.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace rf {

class TriggerSensor : public Component {
public:
  static constexpr const char* kTypeName = "TriggerSensor";
  static void describe(TypeBuilder<TriggerSensor>& b) {
    b.field("detectOnLayers", &TriggerSensor::detectOnLayers)
        .field("requireTag", &TriggerSensor::requireTag)
        .field("detectRoot", &TriggerSensor::detectRoot)
        .field("lineOfSight", &TriggerSensor::lineOfSight)
        .field("blockingLayers", &TriggerSensor::blockingLayers)
        .field("lineOfSightInterval", &TriggerSensor::lineOfSightInterval);
  }

  LayerMask detectOnLayers = kAllLayers;
  std::string requireTag;       // empty: any tag
  bool detectRoot = true;
  bool lineOfSight = false;
  LayerMask blockingLayers = layerBit(0);
  float lineOfSightInterval = 0.25f;  // seconds between line-of-sight tests

  const std::vector<GameObject*>& detected() const { return detected_; }  // in detection order
  bool isDetected(const GameObject& obj) const;
  Event<GameObject&, TriggerSensor&> onDetection;      // once per newly detected object
  Event<GameObject&, TriggerSensor&> onLostDetection;  // it left, was disabled or destroyed

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;
  void FixedUpdate() override;

  // Brings the list up to date now (the component does it after every physics step).
  void refresh();

private:
  // A collider inside the volume and the object it counts for.
  struct Inside {
    Ref<Collider> collider;
    Ref<GameObject> target;
  };
  // An object that passes the filters while one of its colliders is inside.
  struct Candidate {
    Ref<GameObject> target;
    bool visible = true;  // last line-of-sight result
  };
  GameObject* targetOf(Collider& c) const;
  bool passes(const GameObject& target) const;
  bool sees(const GameObject& target) const;
  void lose(std::size_t index);

  std::vector<Inside> inside_;
  std::vector<Candidate> candidates_;
  std::vector<GameObject*> detected_;
  std::vector<Ref<GameObject>> detectedRefs_;  // same order as detected_
  float sinceSight_ = 0.0f;
};

}  // namespace rf
