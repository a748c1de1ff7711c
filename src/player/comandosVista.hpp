// Cheats that drive the look and the placement, honoured in a world started with --cheats:
// `aim NETID` turns the local player's view (through the look, so the turn is relayed as a drag
// would be) to face the body of networked object NETID; `teleport X Y Z` moves the local player
// there as a respawn places it, so the other peers see it arrive.
#pragma once

namespace rf {

class World;

void registrarComandosVista(World& world);

}  // namespace rf
