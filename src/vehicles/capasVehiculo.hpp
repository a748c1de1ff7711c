// The physics layer of a driven vehicle's body, "vehiculo".
#pragma once

namespace rf {

class World;

// Names the layer on first use in this world.
int capaVehiculo(World& world);

}  // namespace rf
