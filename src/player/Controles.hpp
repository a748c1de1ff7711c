// The on-screen control layout: an edit mode, opened from the menu, in which a tap selects a
// control, one finger (or the mouse) moves it and a pinch (or the mouse wheel) scales it; the
// layout is stored when the edit mode is left, and the scene's layout, stored the first time,
// is what a reset returns to.
#pragma once

#include "platform/core/component.hpp"

#include <array>
#include <vector>

namespace rf {

class Controles : public Component {
public:
  static constexpr const char* kTypeName = "Controles";
  static void describe(TypeBuilder<Controles>& b);

  std::vector<Ref<GameObject>> DesactivarTemporalmente;  // hidden while editing
  Ref<GameObject> dispararSecundario, dispararPrincipal, brincar, zoom, recargar, cambiarArma, equipar, volar,
      especial, granadas, agacharse;
  Ref<GameObject> objSeleccionadoMover;
  Ref<GameObject> objSeleccionadoEscalar;
  bool modoEdicion = false;
  static constexpr float velocidadEscala = 0.001f;

  void Start() override;
  void Update() override;

  void AbrirModoEdicion();
  void SalirModoEdicion();
  void ReiniciarValoresPredeterminados();
  void GuardarCambios();
  void CargarValores();
  void GuardarPosicionesPorDefecto();

  // The control stored under `nombre` ("brincar", ...), or null.
  GameObject* control(std::string_view nombre) const;

private:
  void ordenCanvas(int orden);
};

}  // namespace rf
