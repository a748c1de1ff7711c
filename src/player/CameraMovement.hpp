// The death camera's orbit: while a player lies dead, dragging a finger (or the mouse) turns
// the death camera around the place of death, at a fixed distance. One per game; it survives
// scene loads with the death camera rig it sits on.
#pragma once

#include "match/SingletonPersistente.hpp"
#include "platform/math/math.hpp"

namespace rf {

class Camera;

class CameraMovement : public SingletonPersistente<CameraMovement> {
public:
  static constexpr const char* kTypeName = "CameraMovement";
  static void describe(TypeBuilder<CameraMovement>& b);

  void Update() override;

  Ref<Camera> cam;                 // set in the scene; the camera on this object when unset
  Ref<GameObject> target;          // the marker of the place of death; null while alive
  float distanceToTarget = 9;      // metres
  Vec3 previousPosition{0, 0, 0};  // viewport position of the touch in the last frame
};

}  // namespace rf
