/*
 * Registers one command that lists missiles and bullets in flight or, given a tag, launches a copy
 * from the pool. A launch takes the copy, places it at the local view and, for a bullet, sets its
 * end point; the object's own components do the rest. The listing searches the world on each call
 * and keeps no record.
 */
#include "weapons/comandosProyectiles.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "weapons/BalaNormal.hpp"
#include "weapons/ObjetoLanzado.hpp"
#include "weapons/PoolManager.hpp"

#include <cstdio>

namespace rf {

namespace {

std::string vector(const Vec3& v) {
  // snprintf cuts text that does not fit, so extreme coordinates print short instead of
  // overrunning the buffer.
  char b[64];
  std::snprintf(b, sizeof b, "%.1f,%.1f,%.1f", v.x, v.y, v.z);
  return b;
}

void lanzar(World& world, const std::string& tag) {
  if (world.setting("cheats") != "1") throw ConsoleError("a cheat: start this world with --cheats");
  PoolManager* pool = PoolManager::De(world);
  if (!pool) throw ConsoleError("no object pool in this world");
  auto* red = world.findObjectOfType<AdministradorRed>(true);
  Camera* camara = red ? red->CamaraJugador.get() : nullptr;
  if (!camara) throw ConsoleError("no local player's view to launch from");
  // Taken only after every other check has passed, so a refused launch costs the pool nothing. The
  // copy comes back already active, before its position and target are set below.
  GameObject* copia = pool->GetPooledObject(tag);
  if (!copia) throw ConsoleError("no copy of '" + tag + "' to launch");
  const Transform& vista = camara->transform();
  // Starts one unit ahead of the camera rather than inside it.
  const Vec3 desde = vista.position() + vista.forward() * 1.0f;
  copia->transform().setPositionAndRotation(desde, math::lookRotation(vista.forward()));
  // Only a bullet needs an end point. It is measured from the start, not the camera: looking along
  // +Z from the origin, it flies from z=1 to z=31.
  if (auto* bala = copia->getComponent<BalaNormal>()) bala->posicionFinal = desde + vista.forward() * 30.0f;
  world.log().info("projectiles: launched " + tag);
}

}  // namespace

void registrarComandosProyectiles(World& world) {
  world.service<Console>().add(
      {"projectiles", "projectiles [TAG]",
       "prints every missile and visible bullet in flight; with --cheats, launches one of pool TAG from the view", 0, 1,
       false, [&world](const ConsoleArgs& a) {
         if (a.size() == 1) {
           lanzar(world, a[0]);
           return;
         }
         int n = 0;
         for (ObjetoLanzado* o : world.findObjectsOfType<ObjetoLanzado>()) {
           // A missile object can be found while it is not flying, so it is asked; bullets below
           // are listed whenever the search finds them.
           if (!o->enVuelo()) continue;
           ++n;
           world.log().info("projectile: " + o->gameObject().name() + " kind=missile pos=" +
                            vector(o->transform().position()) + " shooter=" + std::to_string(o->netIdEmisor));
         }
         for (BalaNormal* b : world.findObjectsOfType<BalaNormal>()) {
           ++n;
           world.log().info("projectile: " + b->gameObject().name() + " kind=bullet pos=" +
                            vector(b->transform().position()) + " to=" + vector(b->posicionFinal) +
                            " shooter=" + std::to_string(b->idEmisor));
         }
         // The count covers both loops, so this line appears only when there is neither a missile
         // nor a bullet.
         if (n == 0) world.log().info("projectiles: none in flight");
       }});
}

}  // namespace rf
