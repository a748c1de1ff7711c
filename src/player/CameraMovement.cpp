/*
 * Turns pointer drags into an orbit by placing the camera on the target, rotating it, then backing
 * it off along its own axis.
 */
#include "player/CameraMovement.hpp"

#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"

namespace rf {

void CameraMovement::describe(TypeBuilder<CameraMovement>& b) {
  b.field("cam", &CameraMovement::cam).field("distanceToTarget", &CameraMovement::distanceToTarget);
}

void CameraMovement::Update() {
  GameObject* objetivo = target.get();
  Camera* camara = cam ? cam.get() : getComponent<Camera>();
  if (!objetivo || !camara) return;
  const Input& entrada = world().service<Input>();
  const Vec2 p = entrada.pointerPosition();
  const Vec3 actual = camara->screenToViewportPoint({p.x, p.y, 0});
  // A new press starts from its own position, so the camera does not jump by the distance from the
  // last drag.
  if (entrada.pointerDown()) previousPosition = actual;
  if (!entrada.pointerHeld()) return;
  Transform& t = camara->transform();
  t.setPosition(objetivo->transform().position());
  // Dragging a quarter of the viewport turns 45 degrees.
  t.rotate(vec3::right, (previousPosition.y - actual.y) * 180.0f, Space::Self);
  t.rotate(vec3::up, (previousPosition.x - actual.x) * -180.0f, Space::World);
  t.translate({0, 0, -distanceToTarget}, Space::Self);
  previousPosition = actual;
}

}  // namespace rf
