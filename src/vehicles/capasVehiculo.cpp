/*
 * Looks up the layer named "vehiculo" and, when there is none, gives layer 12 that name so that
 * later calls find it.
 */
#include "vehicles/capasVehiculo.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/physics.hpp"

namespace rf {

namespace {
constexpr int kCapaVehiculo = 12;
}

int capaVehiculo(World& world) {
  Physics& fisica = world.service<Physics>();
  if (const int capa = fisica.nameToLayer("vehiculo"); capa >= 0) return capa;
  fisica.setLayerName(kCapaVehiculo, "vehiculo");
  return kCapaVehiculo;
}

}  // namespace rf
