/*
 * Registers one command that prints the local player's grenades and two cheats that throw, switch
 * or explode. The cheats pass exigirTrampas before anything else, so without the setting they fail
 * whatever their arguments are. Errors leave the handlers as ConsoleError, and the world is held
 * by reference, so it must outlive them.
 */
#include "weapons/comandosGranadas.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "player/reglasSalud.hpp"
#include "weapons/ControladorGranadas.hpp"
#include "weapons/Explosion.hpp"
#include "weapons/reglasGranadas.hpp"

#include <cmath>
#include <stdexcept>

namespace rf {

namespace {

ControladorGranadas* controladorLocal(World& world) {
  for (ControladorGranadas* c : world.findObjectsOfType<ControladorGranadas>(true))
    if (c->isLocalPlayer()) return c;
  return nullptr;
}

void exigirTrampas(World& world) {
  // Only the exact text "1" opens the cheats; any other value counts as off.
  if (world.setting("cheats") != "1") throw ConsoleError("a cheat: start this world with --cheats");
}

// Turns one console argument into a finite float; `que` names the argument in the error text.
float numero(const std::string& texto, const char* que) {
  std::size_t usado = 0;
  float v = 0;
  try {
    v = std::stof(texto, &usado);
  } catch (const std::exception&) {
    // stof throws on text such as "abc" and on values too large for a float such as "1e50"; zero
    // characters used then fails the length test below.
    usado = 0;
  }
  // stof stops quietly at the first character it cannot use: "1.5x" uses 3 of 4 characters and is
  // refused. The finite test is needed because stof accepts "inf" and "nan".
  if (usado != texto.size() || !std::isfinite(v)) throw ConsoleError(std::string(que) + " must be a number, got '" + texto + "'");
  return v;
}

}  // namespace

void registrarComandosGranadas(World& world) {
  Console& console = world.service<Console>();
  console.add({"grenades", "grenades", "prints the local player's grenades: the kind in hand and both counts", 0, 0,
               false, [&world](const ConsoleArgs&) {
                 ControladorGranadas* c = controladorLocal(world);
                 if (!c) throw ConsoleError("no local player");
                 world.log().info(c->linea());
               }});
  console.add({"grenade", "grenade throw|switch",
               "cheat: the local player throws the selected kind, or switches kind (world started with --cheats)", 1,
               1, false, [&world](const ConsoleArgs& a) {
                 exigirTrampas(world);
                 ControladorGranadas* c = controladorLocal(world);
                 if (!c) throw ConsoleError("no local player");
                 if (a[0] == "throw") c->LanzarGranada();
                 else if (a[0] == "switch") c->CambiarGranada();
                 else throw ConsoleError("expected throw or switch, got '" + a[0] + "'");
                 // Printed after the action, so the line shows the state the throw or switch left
                 // behind.
                 world.log().info(c->linea());
               }});
  console.add({"explode", "explode X Y Z",
               "cheat: an explosion by nobody at X Y Z on this peer only (world started with --cheats)", 3, 3, false,
               [&world](const ConsoleArgs& a) {
                 exigirTrampas(world);
                 // All three numbers are parsed before the explosion, so a bad Z means nothing
                 // goes off.
                 const Vec3 p{numero(a[0], "X"), numero(a[1], "Y"), numero(a[2], "Z")};
                 Explosion::ExplosionEfecto(world, kSinJugador, p, kFuerzaExplosion, kRadioExplosion);
               }});
}

}  // namespace rf
