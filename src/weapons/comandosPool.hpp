// The console's view of the object pool: `pool` prints "pool: TAG queued=N made=M" per pool.
#pragma once

namespace rf {

class World;

void registrarComandosPool(World& world);

}  // namespace rf
