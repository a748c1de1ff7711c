#include "weapons/comandosArmas.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "player/Vista.hpp"
#include "weapons/ControladorArmas.hpp"

#include <cmath>

namespace rf {

namespace {

ControladorArmas* controladorLocal(World& world) {
  for (ControladorArmas* c : world.findObjectsOfType<ControladorArmas>(true))
    if (c->isLocalPlayer()) return c;
  return nullptr;
}

std::string listaTipos() {
  std::string out;
  for (const char* n : enumNames(nombreArma{})) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

bool trampasActivas(const World& world) { return world.setting("cheats") == "1"; }

// The view of the local player turned to `punto`, through its look.
void apuntarA(ControladorArmas& c, const Vec3& punto) {
  Transform* rig = c.transform().find("root");
  Vista* vista = rig ? rig->gameObject().getComponent<Vista>() : nullptr;
  if (!vista) throw ConsoleError("the player has no look to turn");
  vista->MirarHacia(punto);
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
  console.add({"give", "give KIND",
               "cheat: the asking player picks up a weapon of KIND from the map (host started with --cheats)", 1, 1,
               false, [&world](const ConsoleArgs& a) {
                 const std::optional<nombreArma> tipo = TipoArmaPorNombre(a[0]);
                 if (!tipo) throw ConsoleError("KIND must be one of " + listaTipos());
                 ControladorArmas* c = controladorLocal(world);
                 if (!c) throw ConsoleError("no local player to ask through");
                 c->DarArmaTrampa(*tipo);
                 world.log().info("give: " + a[0] + " asked");
               }});
  // Local cheats, for scripts that shoot: where the player stands and where it looks.
  console.add({"tp", "tp X Y Z", "cheat: puts the local player at X Y Z (this device started with --cheats)", 3, 3, false,
               [&world](const ConsoleArgs& a) {
                 if (!trampasActivas(world)) throw ConsoleError("tp needs --cheats");
                 ControladorArmas* c = controladorLocal(world);
                 if (!c) throw ConsoleError("no local player");
                 const Vec3 p{a.number(0), a.number(1), a.number(2)};
                 if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) throw ConsoleError("X Y Z must be finite");
                 c->transform().setPosition(p);
                 world.log().info("tp: player " + std::to_string(c->netId()) + " moved");
               }});
  console.add({"aim", "aim NETID", "cheat: turns the local player's view to player NETID (this device started with --cheats)",
               1, 1, false, [&world](const ConsoleArgs& a) {
                 if (!trampasActivas(world)) throw ConsoleError("aim needs --cheats");
                 ControladorArmas* c = controladorLocal(world);
                 if (!c) throw ConsoleError("no local player");
                 const int id = a.integer(0);
                 for (ControladorArmas* otro : world.findObjectsOfType<ControladorArmas>(true))
                   if (static_cast<int>(otro->netId()) == id && otro != c) {
                     apuntarA(*c, otro->transform().position());
                     world.log().info("aim: player " + std::to_string(c->netId()) + " at player " + std::to_string(id));
                     return;
                   }
                 throw ConsoleError("no other player " + std::to_string(id));
               }});
}

}  // namespace rf
