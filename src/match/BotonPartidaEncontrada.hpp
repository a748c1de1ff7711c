// A found match in the search view: its first child's name is the host's address, its child
// "data" the host's broadcast text. It lives while its host keeps broadcasting; a touch joins.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class AdministradorRed;

class BotonPartidaEncontrada : public Component {
public:
  static constexpr const char* kTypeName = "BotonPartidaEncontrada";
  static void describe(TypeBuilder<BotonPartidaEncontrada>& b);

  void Awake() override;
  void Start() override;
  void OnClickButton();
  // The host's dotted address (the first child's name).
  std::string ip() const;

  Ref<AdministradorRed> administradorRed;
  int tiempoVida = 5;  // seconds left; every broadcast of the host sets it back to 5
  Ref<GameObject> PanelEstableciendoConexion;

private:
  Routine Vida();
};

}  // namespace rf
