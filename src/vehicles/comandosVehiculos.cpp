/*
 * Registers three console commands and formats the line that describes a vehicle. The listing only
 * reads the world; boarding and leaving first pass exigirTrampas and then act through the local
 * player's ControladorVehiculos. Failures are thrown as ConsoleError with a message for the user.
 * The commands keep the world by reference, so it must outlive them.
 */
#include "vehicles/comandosVehiculos.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"
#include "vehicles/ControladorVehiculos.hpp"
#include "vehicles/vehiculo.hpp"

#include <cstdio>

namespace rf {

namespace {

// Throws unless the setting is exactly "1", so a command that calls this first goes no further
// without it.
void exigirTrampas(const World& world) {
  if (world.setting("cheats") != "1") throw ConsoleError("a cheat: start this world with --cheats");
}

// The manager, its player or the player's component may be missing. Throwing here lets callers use
// the reference without a test.
ControladorVehiculos& controladorLocal(World& world) {
  auto* red = world.findObjectOfType<AdministradorRed>(true);
  ControladorVehiculos* c = red && red->jugador ? red->jugador->getComponent<ControladorVehiculos>() : nullptr;
  if (!c) throw ConsoleError("no local player yet");
  return *c;
}

}  // namespace

std::string lineaVehiculo(const vehiculo& v) {
  const NetworkIdentity* id = v.identity();
  // Authority is a connection and driver a player's network id, so the two numbers are not
  // comparable. A vehicle with no driver can still have an owner.
  const std::uint32_t dueño = id ? id->ownerConnection() : NetworkIdentity::kNoOwner;
  const Vec3 p = v.transform().position();
  char resto[160];
  std::snprintf(resto, sizeof resto, " pos=(%.1f, %.1f, %.1f) speed=%.1f", p.x, p.y, p.z, v.velocidadActual());
  return "vehicle: " + std::to_string(v.netId()) + " " + v.tipo() +
         " driver=" + (v.Equipado && v.IdAutoridadJugador ? std::to_string(v.IdAutoridadJugador) : "none") +
         " authority=" + (dueño == NetworkIdentity::kNoOwner ? "none" : std::to_string(dueño)) + resto;
}

void registrarComandosVehiculos(World& world) {
  Console& console = world.service<Console>();
  console.add({"vehicles", "vehicles", "prints every vehicle: kind, driver, authority, position and speed", 0, 0, false,
               [&world](const ConsoleArgs&) {
                 // Vehicles with network id 0 are skipped; `board` could not name them either,
                 // since it takes 1 or more.
                 for (vehiculo* v : world.findObjectsOfType<vehiculo>(true))
                   if (v->netId() != 0) world.log().info(lineaVehiculo(*v));
               }});
  console.add({"board", "board NETID", "cheat: the local player boards vehicle NETID as the equip button would (--cheats)",
               1, 1, false, [&world](const ConsoleArgs& a) {
                 exigirTrampas(world);
                 const int id = a.integer(0);
                 // Tested before the cast below, because a negative number would become a large
                 // unsigned id.
                 if (id <= 0) throw ConsoleError("NETID must be a vehicle's network id (1 or more)");
                 // The id may belong to a networked object of another kind, so the vehicle
                 // component is tested as well.
                 NetworkIdentity* objetivo = world.service<NetworkSystem>().find(static_cast<std::uint32_t>(id));
                 if (!objetivo || !objetivo->gameObject().getComponent<vehiculo>())
                   throw ConsoleError("no vehicle with network id " + std::to_string(id));
                 std::string porque;
                 if (!controladorLocal(world).IntentarSubirse(objetivo->gameObject(), porque))
                   throw ConsoleError("cannot board vehicle " + std::to_string(id) + ": " + porque);
               }});
  console.add({"leave", "leave", "cheat: the local player gets off its vehicle (--cheats)", 0, 0, false,
               [&world](const ConsoleArgs&) {
                 exigirTrampas(world);
                 ControladorVehiculos& c = controladorLocal(world);
                 if (!c.manejandoVehiculo()) throw ConsoleError("the local player drives nothing");
                 c.BajarseVehiculo();
               }});
}

}  // namespace rf
