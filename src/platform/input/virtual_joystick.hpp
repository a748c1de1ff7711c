// An on-screen joystick: a finger that lands on the joystick's area holds it, and its offset
// from the ring's centre, in ring radii, is the input (-1..1 per axis, at most length 1; under
// the dead zone it reads 0). A floating joystick shows its ring under the finger where it lands
// and hides it when the finger lifts; a fixed one keeps the ring in place. The handle follows
// the input, out to `handleRange` radii. Keys bound to stick directions and the console's `joy`
// push it as a finger would, landing on the ring's centre.
//
// The game's joysticks build on this class: the pointer hooks are virtual (call the base), and
// setInput / resetInput let a subclass hold or drop the input itself (a run lock).
#pragma once

#include "platform/core/component.hpp"
#include "platform/ui/pointer_events.hpp"
#include "platform/ui/rect_transform.hpp"

#include <optional>
#include <span>

namespace rf {

enum class AxisOptions { Both, Horizontal, Vertical };
enum class JoystickMode { Fixed, Floating };
std::span<const char* const> enumNames(AxisOptions);
std::span<const char* const> enumNames(JoystickMode);

class VirtualJoystick : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
public:
  static constexpr const char* kTypeName = "VirtualJoystick";
  static void describe(TypeBuilder<VirtualJoystick>& b);

  float handleRange = 1;  // how far the handle travels, in ring radii
  float deadZone = 0;     // input shorter than this reads as zero
  AxisOptions axisOptions = AxisOptions::Both;
  bool snapX = false;  // the horizontal axis reads -1, 0 or 1 (eight directions with both axes)
  bool snapY = false;
  JoystickMode mode = JoystickMode::Floating;
  Ref<RectTransform> background;  // the ring; null: the joystick's own rectangle
  Ref<RectTransform> handle;      // the knob, a child of the ring

  float horizontal() const;
  float vertical() const;
  Vec2 direction() const { return {horizontal(), vertical()}; }
  Vec2 rawInput() const { return input_; }
  bool isHeld() const { return pointerId_ >= 0; }
  int pointerId() const { return pointerId_; }

  // The finger's input from a screen point (dead zone, axis options and the length limit).
  Vec2 inputAt(Vec2 screen) const;
  void setInput(Vec2 input);
  void resetInput();  // zero input, handle back at the centre

  void onPointerDown(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;

  // Called by the input service every frame with the key/console push, or none.
  void driveStick(std::optional<Vec2> axes);

  void OnEnable() override;
  void OnDisable() override;

private:
  const RectTransform* ring() const;
  Vec2 radiusPixels() const;
  void showRing(bool shown);

  Vec2 input_{0, 0};
  int pointerId_ = -1;  // the finger holding it, -1 for none
  bool stickDriven_ = false;
  Vec2 stickCentre_{0, 0};
  Vec2 stickLast_{0, 0};
};

}  // namespace rf
