#include "weapons/comandosPool.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "weapons/PoolManager.hpp"

namespace rf {

void registrarComandosPool(World& world) {
  world.service<Console>().add({"pool", "pool", "prints every object pool: copies waiting and copies made", 0, 0,
                                false, [&world](const ConsoleArgs&) {
                                  PoolManager* pool = PoolManager::De(world);
                                  if (!pool) throw ConsoleError("no object pool in this world");
                                  if (!pool->poolDictionary) {
                                    world.log().info("pool: not built yet (it is built when the mode arrives)");
                                    return;
                                  }
                                  for (const PoolManager::Estado& e : pool->estado())
                                    world.log().info("pool: " + e.tag + " queued=" + std::to_string(e.enCola) +
                                                     " made=" + std::to_string(e.hechos));
                                }});
}

}  // namespace rf
