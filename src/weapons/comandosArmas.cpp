/*
 * Registers three console commands that read or drive the players' weapon controllers. Each
 * handler looks the controllers up afresh when it runs, so nothing is cached between calls, and
 * reports a missing player or a bad argument by throwing ConsoleError. The handlers hold the world
 * by reference and must not run after it is gone.
 */
#include "weapons/comandosArmas.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "weapons/ControladorArmas.hpp"

#include <algorithm>
#include <vector>

namespace rf {

namespace {

ControladorArmas* controladorLocal(World& world) {
  for (ControladorArmas* c : world.findObjectsOfType<ControladorArmas>(true))
    if (c->isLocalPlayer()) return c;
  // Null is a normal answer, for instance before the local player exists; each caller turns it
  // into its own error.
  return nullptr;
}

std::string listaTipos() {
  std::string out;
  // The separator goes before every name but the first, giving "bazuka, dmr, escopeta" and so on.
  for (const char* n : enumNames(nombreArma{})) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

}  // namespace

void registrarComandosArmas(World& world) {
  Console& console = world.service<Console>();
  console.add({"weapons", "weapons", "prints the local player's weapons: the one in hand and the other", 0, 0, false,
               [&world](const ConsoleArgs&) {
                 ControladorArmas* c = controladorLocal(world);
                 if (!c) throw ConsoleError("no local player");
                 world.log().info(c->lineaInventario());
               }});
  console.add({"shots", "shots",
               "prints, for every player, the shot relays this peer received and what they showed", 0, 0, false,
               [&world](const ConsoleArgs&) {
                 std::vector<ControladorArmas*> jugadores = world.findObjectsOfType<ControladorArmas>(true);
                 if (jugadores.empty()) throw ConsoleError("no players");
                 // Sorted by network id, so the lines do not depend on the order in which the
                 // search found the players.
                 std::sort(jugadores.begin(), jugadores.end(),
                           [](const ControladorArmas* a, const ControladorArmas* b) { return a->netId() < b->netId(); });
                 for (const ControladorArmas* c : jugadores) world.log().info(c->lineaDisparos());
               }});
  console.add({"give", "give KIND",
               "cheat: the asking player picks up a weapon of KIND from the map (host started with --cheats)", 1, 1,
               false, [&world](const ConsoleArgs& a) {
                 // The kind is checked before the player, so a misspelled name gets the list of
                 // kinds even when there is no local player.
                 const std::optional<nombreArma> tipo = TipoArmaPorNombre(a[0]);
                 if (!tipo) throw ConsoleError("KIND must be one of " + listaTipos());
                 ControladorArmas* c = controladorLocal(world);
                 if (!c) throw ConsoleError("no local player to ask through");
                 c->DarArmaTrampa(*tipo);
                 // Reports only that the request was made; its outcome is not checked here.
                 world.log().info("give: " + a[0] + " asked");
               }});
}

}  // namespace rf
