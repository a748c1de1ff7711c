// A vehicle's follow camera: closes part of the distance to its target point every physics step
// and looks at the vehicle, so it trails the vehicle smoothly.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class ControladorCamaraCarro : public Component {
public:
  static constexpr const char* kTypeName = "ControladorCamaraCarro";
  static void describe(TypeBuilder<ControladorCamaraCarro>& b) {
    b.field("objetivoCamara", &ControladorCamaraCarro::objetivoCamara)
        .field("objetivoVista", &ControladorCamaraCarro::objetivoVista)
        .field("velocidad", &ControladorCamaraCarro::velocidad);
  }

  void FixedUpdate() override;

  Ref<GameObject> objetivoCamara;  // where the camera goes
  Ref<GameObject> objetivoVista;   // what it looks at
  float velocidad = 10;
};

}  // namespace rf
