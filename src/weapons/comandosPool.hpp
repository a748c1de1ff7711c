// The console's view of the object pool: `pool` prints "pool: TAG queued=N made=M" per pool;
// with --cheats, `pool TAG` takes a copy and shows it in front of the local view.
#pragma once

namespace rf {

class World;

void registrarComandosPool(World& world);

}  // namespace rf
