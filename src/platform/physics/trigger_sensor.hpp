// TriggerSensor: keeps the list of objects inside the trigger collider(s) on its own object.
//
// Contract:
// - An object counts while one of its solid colliders is inside the volume, that collider's
//   layer is in detectOnLayers and, when requireTag is set, the reported object carries the tag.
//   With detectRoot the object reported is the collider's root object, else the collider's own.
//   Colliders of the sensor's own hierarchy (same root) never count.
// - With lineOfSight, an object inside is detected only while a ray from the sensor to it meets
//   no collider on blockingLayers (the sensor's and the object's own hierarchies never block);
//   the ray is cast when the object comes in and every lineOfSightInterval seconds.
// - detected() is in detection order. onDetection is raised once per newly detected object;
//   onLostDetection when it leaves the volume, its view is blocked, it no longer passes the
//   filters, its collider is disabled, its object deactivated or destroyed (raised while it
//   still exists: the list never holds a destroyed object).
// - Disabling the sensor (or its volume) loses everything it detected, with a loss for each;
//   enabled again, it detects what is inside at once.
// - Changes arrive after each physics step (before FixedUpdate) and at once when a collider
//   goes away.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/physics/physics_types.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace rf {

class Physics;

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
  std::string requireTag;  // empty: any tag
  bool detectRoot = true;
  bool lineOfSight = false;
  LayerMask blockingLayers = layerBit(0);  // what hides an object: the map ("Default") unless set
  float lineOfSightInterval = 0.25f;  // seconds between line-of-sight tests

  const std::vector<GameObject*>& detected() const { return detected_; }  // in detection order
  bool isDetected(const GameObject& obj) const;
  Event<GameObject&, TriggerSensor&> onDetection;      // once per newly detected object
  Event<GameObject&, TriggerSensor&> onLostDetection;  // it left, was disabled or destroyed

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  // Brings the list up to date now (the component does it after every physics step).
  void refresh();

private:
  friend class Physics;
  // A collider inside the volume and the object it counts for.
  struct Inside {
    Ref<Collider> collider;
    Ref<GameObject> target;
  };
  // Line of sight last found for an object inside.
  struct Sight {
    Ref<GameObject> target;
    bool clear = true;
  };
  // From the physics: a collider entered or left one of the sensor's volumes.
  void noteContact(Collider& other, bool entering);
  // From the physics: a collider is about to leave it (disabled, deactivated, destroyed).
  void colliderLeaving(Collider& c);
  GameObject* targetOf(Collider& c) const;
  bool passes(const Inside& in) const;
  bool clearView(const GameObject& target) const;
  void loseAll();

  std::vector<Inside> inside_;  // in order of entering
  std::vector<Sight> sight_;
  std::vector<GameObject*> detected_;
  std::vector<Ref<GameObject>> detectedRefs_;  // the same objects, to tell a destroyed one
  std::vector<GameObject*> eligible_;          // scratch for refresh
  float sinceSight_ = 0.0f;
  bool registered_ = false;  // with the physics
  bool retestSight_ = false;
  // Something that may change the list happened since the last refresh: a contact came or went,
  // or a layer changed somewhere in the world (colliders going away refresh at once).
  bool changed_ = true;
  std::uint64_t layerChanges_ = 0;
};

}  // namespace rf
