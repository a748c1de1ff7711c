/*
 * Runs once at start and, only at quality level 0, disables each listed component that can be
 * found, skipping references that resolve to nothing.
 */
#include "vehicles/DeshabilitarComponentesVehiculo.hpp"

#include "platform/core/world.hpp"
#include "platform/render/quality.hpp"

namespace rf {

void DeshabilitarComponentesVehiculo::Start() {
  if (world().service<Quality>().level() != 0) return;
  for (const ComponenteReferido& c : componentesGamaAltaDeshabilitar)
    if (Component* componente = c.get()) componente->setEnabled(false);
}

}  // namespace rf
