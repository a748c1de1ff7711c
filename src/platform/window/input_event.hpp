// Input from the window, free of SDL: what the client feeds into the touch and button models.
// Positions are render-target pixels from the bottom-left corner (the screen the game sees),
// whatever the window's size and letterboxing.
#pragma once

#include "platform/math/math.hpp"

#include <cstdint>
#include <string>

namespace rf {

struct InputEvent {
  enum class Type : std::uint8_t {
    Quit,           // the window was closed
    WindowResized,  // `size` holds the new drawable size in pixels
    FocusLost,
    KeyDown,
    KeyUp,
    Text,           // typed text (console), UTF-8 in `text`
    MouseMove,
    MouseDown,
    MouseUp,
    MouseWheel,     // `delta` in notches, y up
    FingerDown,
    FingerMove,
    FingerUp,
  };
  Type type = Type::Quit;
  // Keys: the physical key's name, independent of the keyboard layout ("W", "Left Shift",
  // "Space", "Escape", "`" for the key under Esc), as bindings files name them.
  std::string key;
  bool repeat = false;      // key held down and repeating
  int button = 0;           // mouse: 1 left, 2 middle, 3 right
  std::int64_t finger = 0;  // touch finger id, stable while it is down
  Vec2 position{0};         // pixels, as above
  Vec2 delta{0};            // movement since the last event, pixels, y up
  Vec2 size{0};             // WindowResized
  std::string text;
};

}  // namespace rf
