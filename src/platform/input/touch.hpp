// One finger on the screen as the game reads it. Header-only: the UI's event system reads
// touches too, and the input library builds on the UI library, not the other way round.
#pragma once

#include "platform/math/math.hpp"

namespace rf {

// Finger ids of real touches are below 1000; these are the input system's own pointers.
inline constexpr int kMouseFinger = 1000;   // the mouse's left button, as a finger
inline constexpr int kLookFinger = 1001;    // the finger a look drag (`look`, mouse look) moves
inline constexpr int kStickPointer = 1002;  // the joystick pushed by keys or `joy`
inline constexpr int kClickPointer = 1003;  // a click by path (`click`)

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};       // screen pixels, bottom-left origin
  Vec2 deltaPosition{0, 0};  // movement since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

inline const char* touchPhaseName(TouchPhase p) {
  switch (p) {
    case TouchPhase::Began: return "began";
    case TouchPhase::Moved: return "moved";
    case TouchPhase::Stationary: return "stationary";
    case TouchPhase::Ended: return "ended";
    case TouchPhase::Canceled: return "cancelled";
  }
  return "?";
}

}  // namespace rf
