// Feeds the car physics from the on-screen driving buttons, on the driver's peer only: nothing
// without the authority, all zeros while nobody drives, otherwise "Adelante"/"Atras" for the
// throttle (backwards it brakes first) and "Izquierda"/"Derecha" for the steering. "Recargar"
// sounds the horn for the driver.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class AudioSource;
class CarPhysics;

class CarUserControl : public Component {
public:
  static constexpr const char* kTypeName = "CarUserControl";
  static void describe(TypeBuilder<CarUserControl>& b);

  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  bool Equipado = false;        // someone drives the car
  bool TieneAutoridad = false;  // this peer drives it
  Ref<AudioSource> claxon;      // the horn

private:
  Ref<CarPhysics> car_;
};

}  // namespace rf
