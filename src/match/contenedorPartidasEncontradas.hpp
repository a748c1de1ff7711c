// The search view's list of found matches: opening the view starts listening with an empty
// list, closing it stops. The very first enabling and disabling (the menu setting its views up)
// are skipped.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class AdministradorRed;

class contenedorPartidasEncontradas : public Component {
public:
  static constexpr const char* kTypeName = "contenedorPartidasEncontradas";
  static void describe(TypeBuilder<contenedorPartidasEncontradas>& b) {
    b.field("omitirAlHabilitar", &contenedorPartidasEncontradas::omitirAlHabilitar)
        .field("omitirAlDeshabilitar", &contenedorPartidasEncontradas::omitirAlDeshabilitar);
  }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  Ref<AdministradorRed> administradorRed;
  bool omitirAlHabilitar = true;
  bool omitirAlDeshabilitar = true;
};

}  // namespace rf
