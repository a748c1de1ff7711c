/*
 * Ties the search for matches to its view: enabling the object starts the search and disabling it
 * stops it, both through the manager looked up on waking.
 */
#include "match/contenedorPartidasEncontradas.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/core/world.hpp"

namespace rf {

void contenedorPartidasEncontradas::Awake() { administradorRed = world().findObjectOfType<AdministradorRed>(true); }

void contenedorPartidasEncontradas::OnEnable() {
  // The flag is spent here, so one enabling is skipped and later ones search.
  if (omitirAlHabilitar) {
    omitirAlHabilitar = false;
    return;
  }
  if (AdministradorRed* red = administradorRed.get()) red->BuscarPartida();
}

void contenedorPartidasEncontradas::OnDisable() {
  if (omitirAlDeshabilitar) {
    omitirAlDeshabilitar = false;
    return;
  }
  if (AdministradorRed* red = administradorRed.get()) red->DetenerBusquedaPartida();
}

}  // namespace rf
