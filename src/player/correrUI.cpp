#include "player/correrUI.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/image.hpp"
#include "player/ControladorJugador.hpp"

namespace rf {

void correrUI::Start() {
  // The icon sits on the on-foot canvas, switched off until the player runs.
  if (GameObject* correr = world().find("correr")) correrUIimg = correr->getComponent<Image>();
  ControladorJugador = getComponent<rf::ControladorJugador>();
}

void correrUI::Update() {
  rf::ControladorJugador* cj = ControladorJugador.get();
  Image* img = correrUIimg.get();
  if (!cj || !img || !cj->isLocalPlayer() || cj->manejandoVehiculo()) return;
  const bool mostrar = cj->EstaMoviendoce && cj->VelocidadCorriendo();
  if (img->enabled() != mostrar) img->setEnabled(mostrar);
}

}  // namespace rf
