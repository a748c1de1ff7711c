// Feeds the flight model from the on-screen helicopter controls, on the pilot's peer only:
// "Correr" raises the engine force a little every frame and "Brincar" lowers it, the helicopter
// canvas's "Floating Joystick" (or the desktop's keys) turns and tilts it and the mouse turns it
// too; a helicopter nobody flies loses its engine force and comes down. Touching ground tagged
// "tierra" marks it as landed.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class Helicoptero;
class HelicopterFlight;
class VirtualJoystick;

class HelicopterUserControl : public Component {
public:
  static constexpr const char* kTypeName = "HelicopterUserControl";
  static void describe(TypeBuilder<HelicopterUserControl>& b);

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const Collision& c) override;

  Ref<Helicoptero> helicoptero;
  Ref<VirtualJoystick> joystick;
  bool aterrizado = false;
  float pasoFuerza = 0.1f;     // engine force gained or lost per frame
  float giroRaton = 0.02f;     // turn per pixel the mouse moves

private:
  Ref<HelicopterFlight> vuelo_;
};

}  // namespace rf
