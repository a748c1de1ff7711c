/*
 * Registers two console commands that act on the local player, one turning the view and one moving
 * the body. Each handler keeps the same order: the cheat check, then the arguments, then the
 * lookups, and only then the change and one log line. A failed step throws ConsoleError before
 * that change, so a refused command leaves the player as it was.
 */
#include "player/comandosVista.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"
#include "player/ControladorJugador.hpp"
#include "player/VidaJugador.hpp"
#include "player/Vista.hpp"

#include <cmath>
#include <cstdio>

namespace rf {

namespace {

void exigirTrampas(const World& world) {
  if (world.setting("cheats") != "1") throw ConsoleError("a cheat: start this world with --cheats");
}

GameObject& jugadorLocal(World& world) {
  auto* red = world.findObjectOfType<AdministradorRed>(true);
  if (!red || !red->jugador) throw ConsoleError("no local player yet");
  return *red->jugador;
}

}  // namespace

// Both handlers hold `world` by reference, so they must not run after that world is gone.
void registrarComandosVista(World& world) {
  Console& console = world.service<Console>();
  console.add({"aim", "aim NETID", "cheat: turns the local player's view to face networked object NETID (--cheats)", 1, 1,
               false, [&world](const ConsoleArgs& a) {
                 exigirTrampas(world);
                 const int id = a.integer(0);
                 // Tested while still signed: -1 cast to uint32_t would become 4294967295 and be
                 // looked up as an id.
                 if (id <= 0) throw ConsoleError("NETID must be a network id (1 or more)");
                 NetworkIdentity* objetivo = world.service<NetworkSystem>().find(static_cast<std::uint32_t>(id));
                 if (!objetivo) throw ConsoleError("no networked object " + std::to_string(id));
                 // The child gives the point to face when there is one; otherwise the object's own
                 // position serves.
                 Transform* t = objetivo->transform().find("cuerpo");
                 const Vec3 punto = (t ? *t : objetivo->transform()).position();
                 GameObject& propio = jugadorLocal(world);
                 Transform* root = propio.transform().find("root");
                 Vista* vista = root ? root->gameObject().getComponent<Vista>() : nullptr;
                 if (!vista) throw ConsoleError("the local player has no look");
                 vista->MirarHacia(punto);
                 char linea[96];
                 // yRot may lie outside one turn, so the printed yaw is wrapped by 360; the view's
                 // own angle is left alone.
                 std::snprintf(linea, sizeof linea, "aim: %d pitch=%.1f yaw=%.1f", id, vista->xRot,
                               math::repeat(vista->yRot, 360));
                 world.log().info(linea);
               }});
  console.add({"teleport", "teleport X Y Z", "cheat: moves the local player to X Y Z (--cheats)", 3, 3, false,
               [&world](const ConsoleArgs& a) {
                 exigirTrampas(world);
                 const Vec3 p{a.number(0), a.number(1), a.number(2)};
                 // NaN compares false with > 1e5f and would pass the range tests alone, hence
                 // isfinite. The limit holds per axis, so 100000 on all three is accepted.
                 if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || std::abs(p.x) > 1e5f ||
                     std::abs(p.y) > 1e5f || std::abs(p.z) > 1e5f)
                   throw ConsoleError("X Y Z must be numbers within 100000 of the origin");
                 GameObject& propio = jugadorLocal(world);
                 // A walk back still under way would carry it off again (or snap it to the spawn point).
                 if (auto* vida = propio.getComponent<VidaJugador>()) vida->TerminarCaminataAqui();
                 // As a respawn places it: there at once, not falling; the replicated transform
                 // carries it to the other peers.
                 propio.transform().setPosition(p);
                 if (auto* c = propio.getComponent<ControladorJugador>()) c->velocidadCaida = 0;
                 char linea[96];
                 std::snprintf(linea, sizeof linea, "teleport: (%.1f, %.1f, %.1f)", p.x, p.y, p.z);
                 world.log().info(linea);
               }});
}

}  // namespace rf
