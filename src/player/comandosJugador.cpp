/*
 * Each command looks its players up when it runs, so joins and leaves need no new registration.
 * The handlers hold the world by reference, write their answers to its log and report failures by
 * throwing ConsoleError. The text of the player lines is built in separate functions that only
 * read state.
 */
#include "player/comandosJugador.hpp"

#include "match/comandosPartida.hpp"
#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/character_controller.hpp"
#include "player/ControladorJugador.hpp"
#include "player/SincronizarGiro.hpp"
#include "player/VidaJugador.hpp"

#include <cmath>
#include <cstdio>

namespace rf {

namespace {

bool trampasActivas(const World& world) { return world.setting("cheats") == "1"; }

// Returns null when this peer has no player of its own; `hurt` turns that into a console error.
VidaJugador* vidaLocal(World& world) {
  for (VidaJugador* v : world.findObjectsOfType<VidaJugador>(true))
    if (v->isLocalPlayer()) return v;
  return nullptr;
}

std::uint32_t netIdArgumento(const ConsoleArgs& a, std::size_t i) {
  const int n = a.integer(i);
  // Checked before the cast to unsigned, where -1 would become 4294967295.
  if (n <= 0) throw ConsoleError("NETID must be a player's network id (1 or more)");
  return static_cast<std::uint32_t>(n);
}

// " pitch=P yaw=Y" of the player's view as this peer shows it; empty without the look relay.
std::string vistaDe(const VidaJugador& vida) {
  const SincronizarGiro* giro = vida.getComponent<SincronizarGiro>();
  if (!giro) return {};
  Vec2 v = giro->vista();
  if (std::abs(v.x) < 0.05f) v.x = 0;  // no "-0.0"
  char texto[64];
  std::snprintf(texto, sizeof texto, " pitch=%.1f yaw=%.1f", v.x, v.y);
  return texto;
}

}  // namespace

// The view part brings its own leading space, so a player without the look relay gets a line that
// simply ends after the state.
std::string lineaEstadoJugador(const VidaJugador& vida) {
  const Vec3 p = vida.transform().position();
  char pos[96];
  std::snprintf(pos, sizeof pos, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return "status: player " + std::to_string(vida.netId()) + " health=" + std::to_string(vida.SaludActual()) +
         " pos=" + pos + " state=" + vida.estado() + vistaDe(vida);
}

void registrarComandosJugador(World& world) {
  Console& console = world.service<Console>();
  console.add({"hurt", "hurt NETID AMOUNT",
               "cheat: damages a player through the network as a shot would (host started with --cheats)", 2, 2,
               false, [&world](const ConsoleArgs& a) {
                 // Arguments are read first, so a bad id is reported even when there is no local
                 // player.
                 const std::uint32_t receptor = netIdArgumento(a, 0);
                 const int daño = a.integer(1);
                 VidaJugador* propia = vidaLocal(world);
                 if (!propia) throw ConsoleError("no local player to send the damage through");
                 propia->DañoTrampa(receptor, daño);
                 // Confirms only the sending: whether the damage counts is decided elsewhere, and
                 // a host without cheats ignores it.
                 world.log().info("hurt: " + std::to_string(daño) + " to player " + std::to_string(receptor) + " sent");
               }});
  // Replaces the match's own `status`: its line first, then the players when cheats are on.
  console.add({"status", "status", "prints the match state of this peer (and every player's, with --cheats)", 0, 0,
               false, [&world](const ConsoleArgs&) {
                 world.log().info(lineaEstadoPartida(world));
                 // The match line is printed for everyone; health and positions of all players
                 // only with cheats on.
                 if (!trampasActivas(world)) return;
                 for (VidaJugador* v : world.findObjectsOfType<VidaJugador>(true))
                   world.log().info(lineaEstadoJugador(*v));
               }});
  console.add({"motion", "motion", "the local player's ground moves: swept, and left out while it stands still", 0, 0,
               false, [&world](const ConsoleArgs&) {
                 bool alguno = false;
                 for (ControladorJugador* c : world.findObjectsOfType<ControladorJugador>(true))
                   if (c->isLocalPlayer()) {
                     world.log().info(lineaMovimientoJugador(*c));
                     alguno = true;
                   }
                 // Without this, a peer that has no player of its own would get silence instead of
                 // an answer.
                 if (!alguno) throw ConsoleError("no local player");
               }});
}

std::string lineaMovimientoJugador(const ControladorJugador& c) {
  const CharacterController* cc = c.characterController.get();
  // A missing character controller prints grounded=0, the same as a player in the air.
  return "motion: player " + std::to_string(c.netId()) + " grounded=" + (cc && cc->isGrounded() ? "1" : "0") +
         " resting=" + (c.enReposo() ? "1" : "0") + " sweeps=" + std::to_string(c.barridos()) +
         " skipped=" + std::to_string(c.ahorrados());
}

}  // namespace rf
