// Window input into the world's input model: real touches as touches, the mouse as a finger
// (or, while the pointer is captured inside a map, as the look drag and two buttons), keys by
// their names for the key bindings.
#pragma once

#include "platform/window/input_event.hpp"

#include <cstdint>
#include <map>
#include <set>

namespace rf {

class Input;

class InputBridge {
public:
  // Mouse buttons as keys, for the bindings ("Mouse Left" fires, "Mouse Right" zooms).
  static constexpr const char* kMouseLeft = "Mouse Left";
  static constexpr const char* kMouseRight = "Mouse Right";
  static constexpr const char* kMouseWheel = "Mouse Wheel";  // a notch either way: pressed and let go
  // Look pixels per mouse count while the pointer is captured. The look's sensitivities are
  // degrees per pixel of finger travel; on raw mouse counts they turn about three times faster
  // than a desktop shooter's usual feel, so the drag is scaled down before it reaches them.
  static constexpr float kMouseLookScale = 0.35f;

  // Adds the mouse-button bindings the bindings file did not set.
  explicit InputBridge(Input& input);
  void feed(const InputEvent& e, bool pointerCaptured);

private:
  int fingerSlot(std::int64_t sdlFinger, bool add);  // -1 when unknown (or all 1000 taken)
  static const char* mouseKey(int button);

  Input& input_;
  std::map<std::int64_t, int> fingers_;  // the window's finger ids -> the model's 0..999
  bool mouseFinger_ = false;             // the left button is down as a finger
  std::set<int> mouseKeys_;              // buttons down as keys
};

}  // namespace rf
