// Pointer events the UI delivers to components of the object under a finger (or the mouse).
// A component takes an event by also deriving from the matching handler interface; the event
// goes to the first object, from the top-most raycast target up through its parents, that has
// an active and enabled component taking it.
//
//   down    when the finger lands;            up     when it lifts (to the object that took down)
//   click   when it lifts over the object that would take a click where it landed
//   drag    begin / drag / end while it moves after landing
#pragma once

#include "platform/math/math.hpp"

namespace rf {

class GameObject;

struct PointerEvent {
  int pointerId = 0;        // the finger id; see Input for the reserved ids
  Vec2 position{0, 0};      // screen pixels, bottom-left origin
  Vec2 delta{0, 0};         // movement since the previous event of this pointer
  Vec2 pressPosition{0, 0}; // where the pointer landed
};

class PointerDownHandler {
public:
  virtual ~PointerDownHandler() = default;
  virtual void onPointerDown(const PointerEvent& e) = 0;
};

class PointerUpHandler {
public:
  virtual ~PointerUpHandler() = default;
  virtual void onPointerUp(const PointerEvent& e) = 0;
};

class PointerClickHandler {
public:
  virtual ~PointerClickHandler() = default;
  virtual void onPointerClick(const PointerEvent& e) = 0;
};

class DragHandler {
public:
  virtual ~DragHandler() = default;
  virtual void onBeginDrag(const PointerEvent&) {}
  virtual void onDrag(const PointerEvent& e) = 0;
  virtual void onEndDrag(const PointerEvent&) {}
};

}  // namespace rf
