/*
 * Adds a run request and a hands-free lock to the platform joystick by wrapping its pointer
 * events. The finger's height against two markers decides both, and the lock lasts until a new
 * press or disabling.
 */
#include "player/Joystick.hpp"

#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/input/touch.hpp"
#include "platform/ui/image.hpp"

namespace rf {

void Joystick::describe(TypeBuilder<Joystick>& b) {
  b.inherit<VirtualJoystick>()
      .field("Correr", &Joystick::Correr)
      .field("Candado", &Joystick::Candado)
      .field("ImgCandado", &Joystick::ImgCandado);
}

// An unset marker is never passed, so a joystick without one cannot run or lock through it.
bool Joystick::porEncima(const Ref<RectTransform>& marcador, Vec2 punto) {
  const RectTransform* m = marcador.get();
  return m && punto.y > m->screenPosition().y;
}

void Joystick::fijarTop(bool top) {
  Top = top;
  if (Image* img = ImgCandado.get()) img->setEnabled(top);
}

void Joystick::soltarBloqueo() {
  if (!bloqueado_) return;
  bloqueado_ = false;
  resetInput();
  fijarTop(false);
}

void Joystick::onPointerDown(const PointerEvent& e) {
  if (isHeld()) return;
  soltarBloqueo();  // a new finger takes over the held push
  VirtualJoystick::onPointerDown(e);
  // The base decides whether this pointer becomes the holder; if it did not, the run state is left
  // alone.
  if (e.pointerId != pointerId()) return;
  ultimoPunto_ = e.position;
  fijarTop(porEncima(Correr, e.position));
}

void Joystick::onDrag(const PointerEvent& e) {
  VirtualJoystick::onDrag(e);
  if (e.pointerId != pointerId()) return;
  ultimoPunto_ = e.position;
  fijarTop(porEncima(Correr, e.position));
}

void Joystick::onPointerUp(const PointerEvent& e) {
  if (e.pointerId != pointerId()) return;
  if (porEncima(Candado, e.position)) {
    // Push and run state are read before the base handles the release and put back after it, so
    // they survive whatever it resets.
    const Vec2 empuje = rawInput();
    const bool top = Top;
    VirtualJoystick::onPointerUp(e);
    setInput(empuje);
    fijarTop(top);
    bloqueado_ = true;
    if (RectTransform* anillo = background.get()) anillo->gameObject().setActive(true);  // stays in view
    return;
  }
  VirtualJoystick::onPointerUp(e);
  fijarTop(false);
}

// Judged each frame from the remembered point, because the button can change while the stick sends
// no drag event.
void Joystick::Update() {
  // Keys push the stick as a finger that stays inside the ring: the run button stands for the
  // finger pushed past the marker.
  if (isHeld() && pointerId() == kStickPointer)
    fijarTop(world().service<Input>().getButton("Correr") || porEncima(Correr, ultimoPunto_));
}

void Joystick::OnDisable() {
  VirtualJoystick::OnDisable();
  bloqueado_ = false;
  fijarTop(false);
}

}  // namespace rf
