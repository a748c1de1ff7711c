// VirtualJoystick: input from the finger or the key/console push, the ring and the handle.
#include "platform/input/virtual_joystick.hpp"

#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/input/touch.hpp"

#include <cmath>

namespace rf {

// Turns a pointer's position into joystick input and moves the ring and handle to match.
// onPointerDown claims the joystick by storing the pointer id, onDrag runs the position through
// inputAt and setInput, and onPointerUp with the same id lets go. driveStick sends key and console
// pushes through these same hooks as made-up pointer events, so subclass overrides see them too.
// While one pointer holds the joystick, others are ignored.
std::span<const char* const> enumNames(AxisOptions) {
  static const char* const names[] = {"Both", "Horizontal", "Vertical"};
  return names;
}

std::span<const char* const> enumNames(JoystickMode) {
  // Static, because the returned span points into it after the call.
  static const char* const names[] = {"Fixed", "Floating"};
  return names;
}

void VirtualJoystick::describe(TypeBuilder<VirtualJoystick>& b) {
  b.field("handleRange", &VirtualJoystick::handleRange)
      .field("deadZone", &VirtualJoystick::deadZone)
      .field("axisOptions", &VirtualJoystick::axisOptions)
      .field("snapX", &VirtualJoystick::snapX)
      .field("snapY", &VirtualJoystick::snapY)
      .field("mode", &VirtualJoystick::mode)
      .field("background", &VirtualJoystick::background)
      .field("handle", &VirtualJoystick::handle);
}

namespace {

// Snapped to eight directions: an axis reads 0 within 22.5 degrees of the other axis.
float snapAxis(float along, float across, bool both) {
  // Also keeps the division below from being 0 / 0.
  if (along == 0) return 0;
  if (both) {
    const float len = std::sqrt(along * along + across * across);
    // sin 22.5 degrees is about 0.383: for (0.3, 0.9) the x share is 0.316, so x reads 0 and y
    // reads 1.
    if (std::abs(along) / len < std::sin(22.5f * math::kDeg2Rad)) return 0;
  }
  return along > 0 ? 1.0f : -1.0f;
}

}  // namespace

float VirtualJoystick::horizontal() const {
  return snapX ? snapAxis(input_.x, input_.y, axisOptions == AxisOptions::Both) : input_.x;
}

float VirtualJoystick::vertical() const {
  return snapY ? snapAxis(input_.y, input_.x, axisOptions == AxisOptions::Both) : input_.y;
}

const RectTransform* VirtualJoystick::ring() const {
  if (const RectTransform* b = background.get()) return b;
  return getComponent<RectTransform>();
}

Vec2 VirtualJoystick::radiusPixels() const {
  const RectTransform* r = ring();
  if (!r) return {1, 1};
  const Rect sr = r->screenRect();
  // The floor keeps inputAt from dividing by zero when the rectangle has no size.
  return {std::max(sr.width * 0.5f, 1e-3f), std::max(sr.height * 0.5f, 1e-3f)};
}

Vec2 VirtualJoystick::inputAt(Vec2 screen) const {
  const RectTransform* r = ring();
  if (!r) return {0, 0};
  Vec2 in = (screen - r->screenPosition()) / radiusPixels();
  // The unused axis goes before the length is taken, so it cannot count towards the dead zone or
  // the limit.
  if (axisOptions == AxisOptions::Horizontal) in.y = 0;
  if (axisOptions == AxisOptions::Vertical) in.x = 0;
  const float len = std::sqrt(in.x * in.x + in.y * in.y);
  if (len <= deadZone) return {0, 0};
  // Past the dead zone the value is not rescaled; (3, 4) is cut to (0.6, 0.8).
  return len > 1 ? in / len : in;
}

void VirtualJoystick::setInput(Vec2 in) {
  input_ = in;
  if (RectTransform* h = handle.get()) {
    const RectTransform* r = ring();
    const Vec2 radius = r ? r->size() * 0.5f : Vec2{0, 0};
    // Uses the ring's own size, not screen pixels: radius 50, range 1 and input (0.6, 0.8) put the
    // handle at (30, 40).
    h->setAnchoredPosition(in * radius * handleRange);
  }
}

void VirtualJoystick::resetInput() { setInput({0, 0}); }

void VirtualJoystick::showRing(bool shown) {
  if (mode != JoystickMode::Floating) return;
  if (RectTransform* b = background.get()) b->gameObject().setActive(shown);
}

void VirtualJoystick::onPointerDown(const PointerEvent& e) {
  if (isHeld()) return;  // one finger at a time
  pointerId_ = e.pointerId;
  // The ring must move before onDrag measures the offset from its centre.
  if (mode == JoystickMode::Floating)
    if (RectTransform* b = background.get()) b->setScreenPosition(e.position);
  showRing(true);
  onDrag(e);
}

void VirtualJoystick::onDrag(const PointerEvent& e) {
  if (e.pointerId != pointerId_) return;
  setInput(inputAt(e.position));
}

void VirtualJoystick::onPointerUp(const PointerEvent& e) {
  if (e.pointerId != pointerId_) return;
  pointerId_ = -1;
  resetInput();
  showRing(false);
}

void VirtualJoystick::driveStick(std::optional<Vec2> axes) {
  if (!axes) {
    // Lifts just a push that driveStick itself began; a real finger's hold is left alone.
    if (stickDriven_) {
      stickDriven_ = false;
      onPointerUp(PointerEvent{kStickPointer, stickLast_, {0, 0}, stickCentre_});
    }
    return;
  }
  if (!stickDriven_) {
    if (isHeld()) return;  // a finger has it
    const RectTransform* r = ring();
    stickCentre_ = stickLast_ = r ? r->screenPosition() : Vec2{0, 0};
    stickDriven_ = true;
    onPointerDown(PointerEvent{kStickPointer, stickCentre_, {0, 0}, stickCentre_});
  }
  // Scaled by the radii that inputAt divides by: with radius 80, a push of (0, 1) lands 80 pixels
  // above the centre and reads (0, 1).
  const Vec2 at = stickCentre_ + *axes * radiusPixels();
  if (at == stickLast_) return;
  const PointerEvent e{kStickPointer, at, at - stickLast_, stickCentre_};
  stickLast_ = at;
  onDrag(e);
}

void VirtualJoystick::OnEnable() {
  world().service<Input>().addJoystick(*this);
  if (!isHeld()) showRing(false);
}

// Drops the hold without a pointer-up; clearing stickDriven_ lets a push that is still on land
// afresh after enabling.
void VirtualJoystick::OnDisable() {
  pointerId_ = -1;
  stickDriven_ = false;
  resetInput();
}

}  // namespace rf
