/*
 * Lets a player summon agents, lets the host add bots, and relays damage done to agents. Requests
 * leave the local player's copy as commands and run on the server's copy of that same player.
 * There isLocalPlayer() holds only for the host's own player, so that test decides whether a
 * request must pass the checks meant for clients. Accepted agents are instantiated, given their
 * owner and spawned on the network; accepted damage goes out as a client call on the agent.
 */
#include "agents/controladorAgentes.hpp"

#include "agents/Agente.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"
#include "platform/physics/character_controller.hpp"
#include "player/reglasSalud.hpp"
#include "weapons/ControladorArmas.hpp"
#include "weapons/reglasArmas.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

// How far from the player a summoned agent may appear (it is placed one unit below the player).
constexpr float kDistanciaAliado = 3;

// Needed beside the distance limit: a comparison with NaN is false, so a NaN position would not
// count as too far.
bool finito(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void controladorAgentes::describe(TypeBuilder<controladorAgentes>& b) {
  b.inherit<NetworkBehaviour>()
      .field("GenerarAliado", &controladorAgentes::GenerarAliado)
      .field("camara", &controladorAgentes::camara)
      .field("controller", &controladorAgentes::controller)
      .field("Bot", &controladorAgentes::Bot)
      .field("maximoAliados", &controladorAgentes::maximoAliados);
  NetTable(b)
      .command("CmdGenerarAgente", &controladorAgentes::CmdGenerarAgente)
      .command("CmdGenerarBot", &controladorAgentes::CmdGenerarBot)
      .command("CmdRecibirDanioAliado", &controladorAgentes::CmdRecibirDanioAliado);
}

// Null while this peer has no player of its own, so callers must test the result.
controladorAgentes* controladorAgentes::Local(World& world) {
  for (controladorAgentes* c : world.findObjectsOfType<controladorAgentes>(true))
    if (c->isLocalPlayer()) return c;
  return nullptr;
}

// References already set are kept and only empty ones are looked up. Either may stay empty:
// without a camera the summon takes the body's rotation, without a controller Colocar does
// nothing.
void controladorAgentes::Start() {
  if (!camara)
    if (Transform* t = transform().find("root/camara")) camara = &t->gameObject();
  if (!controller) controller = getComponent<CharacterController>();
}

// The handler captures this component, so OnDisable must remove the subscription by the id kept
// here.
void controladorAgentes::OnEnable() {
  suscripcion_ = Agente::eventoRecibirDanioDesdeControlador(world()).subscribe(
      this, [this](std::uint32_t emisor, std::int32_t danio, std::uint32_t id) {
        VidaAliado_eventoRecibirDanioDesdeControlador(emisor, danio, id);
      });
}

void controladorAgentes::OnDisable() { Agente::eventoRecibirDanioDesdeControlador(world()).unsubscribe(suscripcion_); }

void controladorAgentes::Update() {
  // The button asks for index 1, the second entry of GenerarAliado; with fewer than two entries
  // the server refuses the summon.
  if (isLocalPlayer() && world().service<Input>().getButtonDown("Especial")) Colocar(1);
}

// --- summoning and bots ---

void controladorAgentes::Colocar(int indiceObjetoAGenerar) {
  CharacterController* cc = controller.get();
  if (!cc || !cc->isGrounded()) return;
  const Quat rot = camara ? camara->transform().rotation() : transform().rotation();
  command(&controladorAgentes::CmdGenerarAgente, indiceObjetoAGenerar, transform().position() + Vec3{0, -1, 0}, rot,
          netId());
}

void controladorAgentes::GenerarBot(const Vec3& pos) { command(&controladorAgentes::CmdGenerarBot, pos); }

// Returns null on failure and leaves no stray object behind: a copy that cannot be spawned is
// destroyed again. The owner is set before the spawn so that the other peers receive it with the
// object.
GameObject* controladorAgentes::Generar(const Template& plantilla, const Vec3& pos, const Quat& rot,
                                        std::uint32_t _duenio) {
  if (!plantilla) {
    world().log().warning("agents: " + gameObject().name() + " has no template for that agent");
    return nullptr;
  }
  GameObject* copia = world().instantiate(plantilla, pos, rot);
  if (!copia) return nullptr;
  if (Agente* a = copia->getComponent<Agente>()) a->duenio = _duenio;  // travels with the spawn
  if (!world().service<NetworkSystem>().spawn(*copia)) {
    world().destroy(copia);
    return nullptr;
  }
  return copia;
}

void controladorAgentes::CmdGenerarAgente(std::int32_t indice, Vec3 pos, Quat rot, std::uint32_t _duenio) {
  const std::string de = " from player " + std::to_string(netId());
  // Applies to the host as well, and precedes the cast to size_t used to index the list.
  if (indice < 0 || indice >= static_cast<std::int32_t>(GenerarAliado.size())) {
    refuseCommand("unknown agent", "summon of agent " + std::to_string(indice) + de + " refused: no such agent");
    return;
  }
  // A summoned agent belongs to the player who summons it, where that player stands.
  if (!isLocalPlayer()) {
    if (_duenio != netId()) {
      refuseCommand("agent for another", "summon" + de + " refused: it names player " + std::to_string(_duenio));
      return;
    }
    // Colocar sends a point 1 unit below the player, which leaves about 2 of the 3 units for
    // movement while the command travels.
    if (!finito(pos) || math::distance(pos, transform().position()) > kDistanciaAliado) {
      refuseCommand("agent far away", "summon" + de + " refused: the point is not at the player");
      return;
    }
  }
  // Destroyed agents leave empty references, which must go before the count. With a maximum of 3,
  // three summoned and one destroyed since, the list shrinks to 2 and a new summon is accepted.
  std::erase_if(aliados_, [](const Ref<GameObject>& r) { return !r; });
  if (static_cast<int>(aliados_.size()) >= maximoAliados) {
    world().log().info("agents: player " + std::to_string(netId()) + " already has " + std::to_string(aliados_.size()) +
                       " agents; summon ignored");
    return;
  }
  if (GameObject* g = Generar(GenerarAliado[static_cast<std::size_t>(indice)], pos, rot, _duenio)) aliados_.emplace_back(g);
}

void controladorAgentes::CmdGenerarBot(Vec3 pos) {
  // Bots are the host's choice; a client's command would fill the map.
  if (!isLocalPlayer()) {
    refuseCommand("bot from a client", "bot from player " + std::to_string(netId()) + " refused: only the host adds bots");
    return;
  }
  // Bots have no owner and are not added to aliados_, so maximoAliados does not limit them.
  Generar(Bot, pos, math::identity(), kSinJugador);
}

// --- damage relay ---

void controladorAgentes::VidaAliado_eventoRecibirDanioDesdeControlador(std::uint32_t emisor, std::int32_t danio,
                                                                       std::uint32_t id) {
  // The event belongs to the world, so every enabled player copy on this peer hears each hit.
  // Without this test, four copies would make four attempts to send the same damage.
  if (!isLocalPlayer()) return;
  command(&controladorAgentes::CmdRecibirDanioAliado, emisor, danio, id);
}

void controladorAgentes::CmdRecibirDanioAliado(std::uint32_t emisor, std::int32_t danio, std::uint32_t id) {
  // A client hurts agents only in its own name, by no more than a head shot of a weapon it carries;
  // the host's own hits (its bots', its explosions') are trusted.
  if (!isLocalPlayer()) {
    const std::string de = " from player " + std::to_string(netId()) + " to agent " + std::to_string(id);
    // Needs its own test, since a negative amount would pass the upper limit below.
    if (danio < 0) {
      refuseCommand("negative agent damage", "damage of " + std::to_string(danio) + de + " refused: negative");
      return;
    }
    if (emisor != netId()) {
      refuseCommand("agent damage in another's name", "damage" + de + " refused: it names " + std::to_string(emisor));
      return;
    }
    const auto* armas = getComponent<ControladorArmas>();
    // A player without a ControladorArmas gets a limit of 0, so only zero damage gets through. The
    // limit itself is allowed: at a maximum of 120, 120 passes and 121 is refused.
    const std::int32_t maximo = armas ? DañoCabeza(armas->DañoMaximoPorRayo()) : 0;
    if (danio > maximo) {
      refuseCommand("agent damage above its weapons'", "damage of " + std::to_string(danio) + de +
                                                            " refused: its weapons do at most " + std::to_string(maximo));
      return;
    }
  }
  NetworkIdentity* identidad = world().service<NetworkSystem>().find(id);
  // An id that belongs to something other than an agent also gives null and is dropped without a
  // refusal.
  Agente* agente = identidad ? identidad->gameObject().getComponent<Agente>() : nullptr;
  if (!agente) return;  // removed meanwhile
  // The command ran on the player's object, but the call is made on the agent's, so each peer
  // applies the damage to its own copy of that agent.
  agente->clientCall(&Agente::RpcRecibirDanio, emisor, danio);
}

}  // namespace rf
