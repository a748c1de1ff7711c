/*
 * Registers one command with two uses: without an argument it prints the counts of every pool, and
 * with a tag it takes a copy out and stands it before the local camera. Both find the manager
 * through PoolManager::De, which may return one that has not built its queues yet.
 */
#include "weapons/comandosPool.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "weapons/PoolManager.hpp"

namespace rf {

namespace {

// Takes a copy of `tag` and stands it 3 m ahead of the local view, facing it, as a shot would
// place an impact on a wall there.
void mostrarDelante(World& world, PoolManager& pool, const std::string& tag) {
  // The setting and the camera are checked before a copy is taken, so a refused command leaves the
  // queue untouched.
  if (world.setting("cheats") != "1") throw ConsoleError("a cheat: start this world with --cheats");
  auto* red = world.findObjectOfType<AdministradorRed>(true);
  Camera* camara = red ? red->CamaraJugador.get() : nullptr;
  if (!camara) throw ConsoleError("no local player's view to show it in");
  GameObject* copia = pool.GetPooledObject(tag);
  // Null also when the pool is not built yet; GetPooledObject has then logged the exact reason.
  if (!copia) throw ConsoleError("no copy of '" + tag + "' to show");
  const Transform& vista = camara->transform();
  // The negated direction turns the copy back toward the viewer: with the view at the origin
  // looking along (0,0,1), the copy stands at (0,0,3) and looks along (0,0,-1).
  copia->transform().setPositionAndRotation(vista.position() + vista.forward() * 3.0f,
                                            math::lookRotation(-vista.forward()));
  world.log().info("pool: took " + tag);
}

}  // namespace

void registrarComandosPool(World& world) {
  world.service<Console>().add({"pool", "pool [TAG]",
                                "prints every object pool; with --cheats, shows a copy of TAG in front of the view",
                                0, 1, false, [&world](const ConsoleArgs& a) {
                                  PoolManager* pool = PoolManager::De(world);
                                  if (!pool) throw ConsoleError("no object pool in this world");
                                  if (a.size() == 1) {
                                    mostrarDelante(world, *pool, a[0]);
                                    return;
                                  }
                                  // Told apart here because estado() returns an empty list for an
                                  // unbuilt pool, which would print nothing.
                                  if (!pool->poolDictionary) {
                                    world.log().info("pool: not built yet (it is built when the mode arrives)");
                                    return;
                                  }
                                  // A pool of 10 shows queued=9 made=10 just after one is taken. A
                                  // pool of 1 shows queued=1 made=2, since its last copy stays as
                                  // the model for a new one.
                                  for (const PoolManager::Estado& e : pool->estado())
                                    world.log().info("pool: " + e.tag + " queued=" + std::to_string(e.enCola) +
                                                     " made=" + std::to_string(e.hechos));
                                }});
}

}  // namespace rf
