// On the lowest quality level a vehicle starts without its costly extras (its engine sound,
// its shadows, whatever the template lists).
#pragma once

#include "platform/core/component.hpp"
#include "player/ComponenteReferido.hpp"

#include <vector>

namespace rf {

class DeshabilitarComponentesVehiculo : public Component {
public:
  static constexpr const char* kTypeName = "DeshabilitarComponentesVehiculo";
  static void describe(TypeBuilder<DeshabilitarComponentesVehiculo>& b) {
    b.field("componentesGamaAltaDeshabilitar", &DeshabilitarComponentesVehiculo::componentesGamaAltaDeshabilitar);
  }

  void Start() override;

  std::vector<ComponenteReferido> componentesGamaAltaDeshabilitar;
};

}  // namespace rf
