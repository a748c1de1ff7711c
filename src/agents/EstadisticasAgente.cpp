/*
 * Keeps a bot's kills and deaths in step with its scoreboard row. Awake builds the row and
 * subscribes to the death event, and OnDestroy must undo both. Deaths are counted by each peer for
 * itself, while a kill starts at AcreditarAbatido and reaches the row through the hook of the
 * synchronised counter. Both counts stop changing once finJuego is set.
 */
#include "agents/EstadisticasAgente.hpp"

#include "agents/ZombiWithGun.hpp"
#include "match/AdministradorRed.hpp"
#include "match/ControladorPartidaGlobal.hpp"
#include "match/Estadisticas.hpp"
#include "match/filaMarcador.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/text.hpp"

namespace rf {

void EstadisticasAgente::describe(TypeBuilder<EstadisticasAgente>& b) {
  b.inherit<NetworkBehaviour>().field("EstadisticaAgente", &EstadisticasAgente::EstadisticaAgente);
  NetTable(b).syncVar("abatidos", &EstadisticasAgente::abatidos, &EstadisticasAgente::IncrementarAbatidos);
}

void EstadisticasAgente::Awake() {
  administradorRed = world().findObjectOfType<AdministradorRed>(true);
  partidaGlobal = world().findObjectOfType<ControladorPartidaGlobal>(true);
  zombi = getComponent<ZombiWithGun>();
  const bool colina = partidaGlobal && partidaGlobal->modoJuego == modosJuego::KingOfTheHill;
  AdministradorRed* r = administradorRed.get();
  const std::string nombre = "Bot" + std::to_string(world().random().rangeInclusive(101, 998));
  const FilaMarcador f = CrearFilaMarcador(world(), r ? r->MasterCanvas.get() : nullptr, EstadisticaAgente, nombre,
                                           false, colina, gameObject().name());
  Lista = f.lista;
  clonEstadisticaJugador = f.fila;
  Nombre = f.nombre;
  Abatidos = f.abatidos;
  Muertes = f.muertes;
  if (Abatidos) Abatidos->text = std::to_string(abatidos);
  if (Muertes) Muertes->text = std::to_string(muertes);
  muerte_ = Agente::eventoMorir(world()).subscribe(this, [this](GameObject& a) { AlMorirAgente(a); });
}

void EstadisticasAgente::OnDestroy() {
  // The handler captures this component and the event belongs to the world, so a subscription left
  // behind would call into a destroyed bot.
  Agente::eventoMorir(world()).unsubscribe(muerte_);
  QuitarFilaMarcador(world(), clonEstadisticaJugador.get());
  clonEstadisticaJugador = nullptr;
}

// The local player's scoreboard component, without walking the map's objects (bots die often).
Estadisticas* EstadisticasAgente::local() const {
  const AdministradorRed* r = administradorRed.get();
  GameObject* jugador = r ? r->jugador.get() : nullptr;
  // While the network manager is missing or has no player object, the lookup falls back to the
  // world's local scoreboard component.
  return jugador ? jugador->getComponent<Estadisticas>() : Estadisticas::Local(world());
}

bool EstadisticasAgente::finJuego() const {
  const AdministradorRed* r = administradorRed.get();
  return r && r->finJuego;
}

void EstadisticasAgente::AlMorirAgente(GameObject& agente) {
  if (&agente != &gameObject()) return;
  IncrementarMuertes();
  ZombiWithGun* z = zombi.get();
  // A bot that was its own last attacker credits nobody. The authority check keeps the other
  // peers, which also hear this death, from reporting the same kill again.
  if (!z || z->netIdEmisor == z->netId() || !hasAuthority()) return;
  if (Estadisticas* propio = local()) propio->CmdDetectarJugadorAbatio(z->netIdEmisor);
}

void EstadisticasAgente::IncrementarMuertes() {
  if (finJuego()) return;
  ++muertes;
  if (Text* t = Muertes.get()) t->text = std::to_string(muertes);
}

// Going through setSyncVar, and not a plain increment, is what carries the count to the peers'
// hooks.
void EstadisticasAgente::AcreditarAbatido() { setSyncVar(&EstadisticasAgente::abatidos, abatidos + 1); }

void EstadisticasAgente::IncrementarAbatidos(std::int32_t valor) {
  // A value arriving after the end of the match changes neither the count, nor its text, nor the
  // order of the rows.
  if (finJuego()) return;
  abatidos = valor;
  if (Text* t = Abatidos.get()) t->text = std::to_string(abatidos);
  // A new kill count can move this bot past another row, so the table is sorted again.
  if (Estadisticas* propio = local()) propio->OrdenarFilasEstadistica();
}

}  // namespace rf
