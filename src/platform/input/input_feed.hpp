// What a window back end (or a test) tells the input system, between frames. Everything fed
// takes effect at the next frame's input stage, in the order it was fed; a finger that lands and
// lifts before one frame could see it is still seen down for one frame and up the next, and so
// is a key pressed and released that quickly.
#pragma once

#include "platform/math/math.hpp"

#include <string_view>

namespace rf {

class InputFeed {
public:
  virtual ~InputFeed() = default;

  // Real touches: finger ids 0 to 999, positions in screen pixels with the origin at the
  // bottom-left corner (flip the window's y).
  virtual void touchBegan(int fingerId, Vec2 position) = 0;
  virtual void touchMoved(int fingerId, Vec2 position) = 0;
  virtual void touchEnded(int fingerId, Vec2 position) = 0;
  virtual void touchCancelled(int fingerId) = 0;

  // The mouse: while its left button is down it is a finger (kMouseFinger); otherwise it only
  // moves the pointer position.
  virtual void mouseButton(bool down, Vec2 position) = 0;
  virtual void mouseMoved(Vec2 position) = 0;

  // Keys by the back end's names ("W", "Space", "Left Shift", "Escape"; case does not matter).
  // The key bindings turn them into virtual button presses and joystick directions.
  virtual void keyDown(std::string_view key) = 0;
  virtual void keyUp(std::string_view key) = 0;

  // The mouse wheel turned this many notches (positive: away from the player).
  virtual void mouseWheel(float notches) = 0;

  // A look drag of this many pixels (mouse look): drags the look finger.
  virtual void lookDrag(Vec2 deltaPixels) = 0;

  // The window lost focus: every finger, key and button held is let go.
  virtual void focusLost() = 0;
};

}  // namespace rf
