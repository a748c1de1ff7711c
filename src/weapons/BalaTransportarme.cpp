/*
 * Adds to the thrown-object behaviour a path from the network manager to its player's
 * ControladorArmas, used when the missile is disabled.
 */
#include "weapons/BalaTransportarme.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/core/world.hpp"
#include "weapons/ControladorArmas.hpp"

namespace rf {

void BalaTransportarme::describe(TypeBuilder<BalaTransportarme>& b) { b.inherit<ObjetoLanzado>(); }

void BalaTransportarme::Awake() {
  ObjetoLanzado::Awake();
  if (GameObject* red = world().find("AdministradorRed")) administradorRed = red->getComponent<AdministradorRed>();
}

void BalaTransportarme::OnDisable() {
  ObjetoLanzado::OnDisable();
  AdministradorRed* red = administradorRed.get();
  // Manager, player or component may be missing, for example while a match closes; then no flag is
  // set.
  GameObject* jugador = red ? red->jugador.get() : nullptr;
  if (ControladorArmas* armas = jugador ? jugador->getComponent<ControladorArmas>() : nullptr)
    armas->puedeDispararPhantom = true;
}

}  // namespace rf
