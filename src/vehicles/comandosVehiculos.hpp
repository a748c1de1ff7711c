// The console's view of vehicles: `vehicles` prints one line per vehicle; with --cheats on a
// host, `board NETID` boards that vehicle as the equip button would and `leave` gets off.
#pragma once

#include <string>

namespace rf {

class World;
class vehiculo;

std::string lineaVehiculo(const vehiculo& v);
void registrarComandosVehiculos(World& world);

}  // namespace rf
