/*
 * Registers the console commands that list the agents and, on a host started with cheats, hold,
 * hurt or number them. The listing builds one line of text per agent from its transform, health,
 * target and state, through functions that also work without the console. Each cheat checks the
 * "cheats" setting first, then that this peer is the server, and throws ConsoleError before it
 * changes anything. The changes themselves go through a per-world flag, the agent's own damage
 * entry point and the waiting room's selector.
 */
#include "agents/comandosAgentes.hpp"

#include "agents/AdministradorBots.hpp"
#include "agents/ZombiWithGun.hpp"
#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"
#include "ui/horizontalSelector.hpp"

#include <cstdio>

namespace rf {

namespace {

// Death is tested first because a dying ZombiWithGun keeps its last estado: one killed while
// aiming would otherwise still print "apuntando".
std::string estadoDe(const Agente& a) {
  if (a.estaMuerto()) return "dead";
  if (const auto* z = dynamic_cast<const ZombiWithGun*>(&a)) return ZombiWithGun::NombreEstado(z->estado);
  return "alive";
}

// The id is looked up on the target's root, as when the bot announces its target, since the target
// itself may be a child object. A target whose root has no network identity prints "none", the
// same as having no target.
std::string objetivoDe(const Agente& a) {
  GameObject* o = a.Objetivo();
  const NetworkIdentity* id = o ? o->transform().root().gameObject().getComponent<NetworkIdentity>() : nullptr;
  return id ? std::to_string(id->netId()) : std::string("none");
}

}  // namespace

std::string lineaAgente(const Agente& a) {
  const Vec3 p = a.transform().position();
  char pos[96];
  // One decimal per axis, so (12.34, 0, -5.06) prints as (12.3, 0.0, -5.1). A huge coordinate is
  // cut off at the buffer's end instead of overrunning it.
  std::snprintf(pos, sizeof pos, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return "agent: " + std::to_string(a.netId()) + " " + a.type().name + " health=" + std::to_string(a.vida) +
         " pos=" + pos + " target=" + objetivoDe(a) + " state=" + estadoDe(a);
}

std::vector<std::string> lineasAgentes(World& world) {
  std::vector<std::string> lineas;
  for (const Agente* a : world.findObjectsOfType<Agente>()) lineas.push_back(lineaAgente(*a));
  return lineas;
}

void registrarComandosAgentes(World& world) {
  Console& console = world.service<Console>();
  console.add({"agents", "agents", "prints every agent: network id, kind, health, position, target and state", 0, 0,
               false, [&world](const ConsoleArgs&) {
                 for (const std::string& l : lineasAgentes(world)) world.log().info(l);
               }});
  console.add({"agents_hold", "agents_hold ON",
               "cheat: the host's bots stand still and hold fire while ON is 1 (host started with --cheats)", 1, 1,
               false, [&world](const ConsoleArgs& a) {
                 if (world.setting("cheats") != "1") throw ConsoleError("agents_hold needs a host started with --cheats");
                 if (!world.service<NetworkSystem>().isServer()) throw ConsoleError("only the host moves the bots");
                 // The server's bots read this flag in their Update, so the change shows on their
                 // next frame. Clearing it needs no repair, as the state machine sets the speed
                 // again on each pass.
                 ZombiWithGun::quietos(world) = a.boolean(0);
                 world.log().info(std::string("agents_hold: ") + (a.boolean(0) ? "on" : "off"));
               }});
  console.add({"agent_hurt", "agent_hurt NETID|all AMOUNT",
               "cheat: damage from nobody to an agent (or every agent) on the networked path (host started with "
               "--cheats)",
               2, 2, false, [&world](const ConsoleArgs& a) {
                 if (world.setting("cheats") != "1") throw ConsoleError("agent_hurt needs a host started with --cheats");
                 if (!world.service<NetworkSystem>().isServer()) throw ConsoleError("only the host hurts agents");
                 const int cantidad = a.integer(1);
                 if (cantidad < 0 || cantidad > 10000) throw ConsoleError("AMOUNT must be 0 to 10000");
                 // The word is compared before the argument is read as a number. With no agents in
                 // the world "all" does nothing and raises no error, unlike an unknown id.
                 if (a[0] == "all") {
                   for (Agente* agente : world.findObjectsOfType<Agente>()) agente->recibirDanio(kSinJugador, cantidad);
                   return;
                 }
                 const int id = a.integer(0);
                 // Must come before the cast to unsigned, where -1 would turn into 4294967295.
                 if (id <= 0) throw ConsoleError("NETID must be a network id (1 or more) or all");
                 NetworkIdentity* n = world.service<NetworkSystem>().find(static_cast<std::uint32_t>(id));
                 // The id may belong to a player or another networked object; that ends in the
                 // same "no agent" error as an id nobody has.
                 Agente* agente = n ? n->gameObject().getComponent<Agente>() : nullptr;
                 if (!agente) throw ConsoleError("no agent " + std::to_string(id));
                 agente->recibirDanio(kSinJugador, cantidad);
               }});
  console.add({"bots", "bots N",
               "cheat: sets the waiting room's bot count as its stepper would (host started with --cheats)", 1, 1,
               false, [&world](const ConsoleArgs& a) {
                 if (world.setting("cheats") != "1") throw ConsoleError("bots needs a host started with --cheats");
                 if (!world.service<NetworkSystem>().isServer()) throw ConsoleError("only the host chooses the bots");
                 if (world.activeSceneName() != "salaEspera") throw ConsoleError("bots is set in the waiting room");
                 const AdministradorBots* admin = world.findObjectOfType<AdministradorBots>(true);
                 horizontalSelector* s = admin ? admin->selector() : nullptr;
                 if (!s) throw ConsoleError("no bot-count selector in this scene");
                 if (!s->habilitado) throw ConsoleError("the bot count is chosen only in Deathmatch");
                 const int n = a.integer(0);
                 // Both ends are allowed, and they come from the selector itself, so the command
                 // follows its limits.
                 if (n < s->minimo || n > s->maximo)
                   throw ConsoleError("N must be " + std::to_string(s->minimo) + " to " + std::to_string(s->maximo));
                 s->AsignarValor(n);
                 world.log().info("bots: " + std::to_string(s->valorActual));
               }});
}

}  // namespace rf
