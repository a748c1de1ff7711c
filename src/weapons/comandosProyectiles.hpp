// The console's view of projectiles in flight: `projectiles` prints one line per missile or
// visible bullet in the air; with --cheats, `projectiles TAG` launches one of pool TAG from the
// local view, 30 units ahead.
#pragma once

namespace rf {

class World;

void registrarComandosProyectiles(World& world);

}  // namespace rf
