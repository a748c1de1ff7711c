// The console's door to the weapons: `weapons` (the local player's inventory on one line) and
// `give KIND` (a cheat: a weapon of that kind through the pick-up path).
#pragma once

namespace rf {

class World;

void registrarComandosArmas(World& world);

}  // namespace rf
