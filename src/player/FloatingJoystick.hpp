// The joystick of the on-foot controls: its ring appears where the finger lands.
#pragma once

#include "player/Joystick.hpp"

namespace rf {

class FloatingJoystick : public Joystick {
public:
  static constexpr const char* kTypeName = "FloatingJoystick";
  static void describe(TypeBuilder<FloatingJoystick>& b) { b.inherit<Joystick>(); }

  FloatingJoystick() { mode = JoystickMode::Floating; }
};

}  // namespace rf
