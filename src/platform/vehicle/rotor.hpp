// HelicopterRotor: spins its own object about a local axis at `speed` degrees per second, every
// frame (the rotor blades of a helicopter, any spinning part). Whoever drives the helicopter sets
// the speed; disabled or at speed 0 it leaves the object alone.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class HelicopterRotor : public Component {
public:
  static constexpr const char* kTypeName = "HelicopterRotor";
  static void describe(TypeBuilder<HelicopterRotor>& b) {
    b.field("speed", &HelicopterRotor::speed).field("axis", &HelicopterRotor::axis);
  }

  float speed = 0;         // degrees per second
  Vec3 axis{0, 1, 0};      // in the object's own frame

  void Update() override;
};

}  // namespace rf
