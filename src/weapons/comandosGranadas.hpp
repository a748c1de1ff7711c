// The console's view of grenades: `grenades` prints the local player's kind and counts; with
// --cheats, `grenade throw|switch` drives the local player's hand and `explode X Y Z` sets off
// an explosion on this peer.
#pragma once

namespace rf {

class World;

void registrarComandosGranadas(World& world);

}  // namespace rf
