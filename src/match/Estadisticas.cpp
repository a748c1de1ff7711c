/*
 * Counts a player's kills, deaths and hill time, shows them in a scoreboard row and on the health
 * canvas, and runs the match clock. Peers hold copies of one another's components: a command goes
 * to the server, which answers with a client call, and the peers then update their own copies.
 * Loading a map builds the row and, on the server, starts the clock; loading the waiting room ends
 * both. The order of rows in the shared list is the ranking, so it is sorted before the winner is
 * read from first place.
 */
#include "match/Estadisticas.hpp"

#include "agents/AdministradorBots.hpp"
#include "agents/EstadisticasAgente.hpp"
#include "agents/ZombiWithGun.hpp"
#include "match/AdministradorRed.hpp"
#include "match/ControladorPartidaGlobal.hpp"
#include "match/filaMarcador.hpp"
#include "match/reglasEstadisticas.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_views.hpp"
#include "player/VidaJugador.hpp"
#include "weapons/ControladorArmas.hpp"

namespace rf {

void Estadisticas::describe(TypeBuilder<Estadisticas>& b) {
  b.inherit<NetworkBehaviour>().field("EstadisticaJugador", &Estadisticas::EstadisticaJugador);
  // Only tiempoColina is a synced variable; abatidos and muertes are counted by each peer from the
  // client calls it receives.
  NetTable(b)
      .command("CmdIncrementarMuertes", &Estadisticas::CmdIncrementarMuertes)
      .clientCall("RpcIncrementarMuertes", &Estadisticas::RpcIncrementarMuertes)
      .command("CmdDetectarJugadorAbatio", &Estadisticas::CmdDetectarJugadorAbatio)
      .clientCall("RpcDetectarJugadorAbatio", &Estadisticas::RpcDetectarJugadorAbatio)
      .command("CmdIncrementarAbatidos", &Estadisticas::CmdIncrementarAbatidos)
      .clientCall("RpcIncrementarAbatidos", &Estadisticas::RpcIncrementarAbatidos)
      .command("CmdAsignarTiempoEnColina", &Estadisticas::CmdAsignarTiempoEnColina)
      .clientCall("RpcAsignarTiempoEnColina", &Estadisticas::RpcAsignarTiempoEnColina)
      .command("CmdFinalizarPartidaGunGame", &Estadisticas::CmdFinalizarPartidaGunGame)
      .clientCall("RpcFinalizarPartidaGunGame", &Estadisticas::RpcFinalizarPartidaGunGame)
      .clientCall("RpcActualizarTiempo", &Estadisticas::RpcActualizarTiempo)
      .syncVar("tiempoColina", &Estadisticas::tiempoColina);
}

// --- lifecycle ---

void Estadisticas::Awake() {
  // Player objects persist: they hear the load of every map.
  escenaCargada_ = world().sceneLoaded.subscribe(this, [this](const std::string& e) { AlCargarEscena(e); });
}

void Estadisticas::Start() {
  // Called for its caching: OnDestroy reads administradorRed directly and does no search.
  red();
  partidaGlobal = world().findObjectOfType<ControladorPartidaGlobal>(true);
  BuscarTextosHud();
}

void Estadisticas::OnDestroy() {
  world().sceneLoaded.unsubscribe(escenaCargada_);
  // The row is a child of the shared list, not of this player, so it has to be removed here.
  QuitarFila();
  if (isLocalPlayer())
    if (AdministradorRed* r = administradorRed.get(); r && r->CanvasSalud) mostrarBajo(*r->CanvasSalud, "estado", false);
}

AdministradorRed* Estadisticas::red() {
  if (!administradorRed) administradorRed = world().findObjectOfType<AdministradorRed>(true);
  return administradorRed.get();
}

void Estadisticas::BuscarTextosHud() {
  AdministradorRed* r = red();
  GameObject* salud = r ? r->CanvasSalud.get() : nullptr;
  // The texts belong to the one HUD, so the copies of all players point at the same objects; that
  // is why TextoSuperior is written from the local player's copy alone.
  TextoSuperior = textoBajo(salud, "estado/textoSuperior");
  TextoInferior = textoBajo(salud, "estado/textoInferior");
  reloj = textoBajo(salud, "estado/reloj");
}

bool Estadisticas::finJuego() {
  AdministradorRed* r = red();
  return r && r->finJuego;
}

bool Estadisticas::esModo(int modo) const {
  return partidaGlobal && static_cast<int>(partidaGlobal->modoJuego) == modo;
}

Estadisticas* Estadisticas::Local(World& world) {
  for (Estadisticas* e : world.findObjectsOfType<Estadisticas>(true))
    if (e->isLocalPlayer()) return e;
  return nullptr;
}

// Sorting goes through the local player's copy because OrdenarFilasEstadistica picks the rival's
// figure relative to its own row; a remote copy would put that other player's rival on this HUD.
void Estadisticas::ordenarDesdeLocal() {
  if (Estadisticas* local = Local(world())) local->OrdenarFilasEstadistica();
}

// --- rows ---

void Estadisticas::AlCargarEscena(const std::string& escena) {
  if (escena == "menu") return;
  if (!partidaGlobal) partidaGlobal = world().findObjectOfType<ControladorPartidaGlobal>(true);
  AdministradorRed* r = red();
  if (escena == "salaEspera") {
    // Back from a match with the same player objects: the next match counts from zero.
    StopAllCoroutines();
    QuitarFila();
    abatidos = muertes = rachaActual = 0;
    horaUltimoAbatido = 0;
    tiempo = 0;
    if (isServer()) setSyncVar(&Estadisticas::tiempoColina, 0);
    if (isLocalPlayer() && r && r->CanvasSalud) mostrarBajo(*r->CanvasSalud, "estado", false);
    return;
  }
  if (!TextoSuperior) BuscarTextosHud();
  if (isLocalPlayer()) {
    if (r && r->CanvasSalud) mostrarBajo(*r->CanvasSalud, "estado", true);
    // Only the host's countdown switches its menu to the in-match view; a client's would still
    // show the waiting room over the map.
    if (!isServer()) world().service<UiViews>().raiseEvent("conectado");
    // Only the host takes everyone back to the waiting room.
    if (r && r->MasterCanvas) mostrarBajo(*r->MasterCanvas, "View - pausa/Button - volverSala", isServer());
  }
  CrearFila();
  // Shows this peer's own setting, or 10 without one, until the server's first clock message
  // replaces it.
  AsignarTiempo(partidaGlobal ? partidaGlobal->GetTiempoPartida() : 10);
  // On the server each player's object runs its own clock, because finalizarPartida acts only on
  // the copy that is local to its peer.
  if (isServer()) StartCoroutine(TiempoPartida());
}

void Estadisticas::CrearFila() {
  // Removing first keeps a player to one row however often this runs.
  QuitarFila();
  AdministradorRed* r = red();
  const bool colina = esModo(static_cast<int>(modosJuego::KingOfTheHill));
  const bool propia = isLocalPlayer();
  const FilaMarcador f = CrearFilaMarcador(world(), r ? r->MasterCanvas.get() : nullptr, EstadisticaJugador,
                                           "jugador" + std::to_string(netId()), propia, colina, gameObject().name());
  if (f.lista) Lista = f.lista;
  if (!f.fila) return;
  clonEstadisticaJugador = f.fila;
  Nombre = f.nombre;
  Abatidos = f.abatidos;
  Muertes = f.muertes;
  TiempoColina = f.tiempoColina;
  if (Abatidos) Abatidos->text = std::to_string(abatidos);
  if (Muertes) Muertes->text = std::to_string(muertes);
  if (TiempoColina) TiempoColina->text = std::to_string(tiempoColina);
  if (propia) {
    if (TextoSuperior) TextoSuperior->text = "0";
    if (TextoInferior) TextoInferior->text = "0";
  }
}

void Estadisticas::QuitarFila() {
  QuitarFilaMarcador(world(), clonEstadisticaJugador.get());
  clonEstadisticaJugador = nullptr;
  Nombre = Abatidos = Muertes = TiempoColina = nullptr;
}

// Moving the rows to the end in descending order leaves the best one first. With cells 3, 7 and 5,
// orden is {1, 2, 0} and the list becomes 7, 5, 3. TextoInferior gets the best rival's figure: "5"
// if the row with 7 is this player's, otherwise "7". A missing cell counts as "0".
void Estadisticas::OrdenarFilasEstadistica() {
  GameObject* lista = Lista.get();
  if (!lista) return;
  const char* clave = esModo(static_cast<int>(modosJuego::KingOfTheHill)) ? "raiz/tiempoColina" : "raiz/abatidos";
  // Copied, because setAsLastSibling reorders the children while the loop below still needs their
  // first positions.
  const std::vector<Transform*> filas = lista->transform().children();
  std::vector<int> claves;
  std::vector<std::string> textos;
  for (Transform* f : filas) {
    Text* celda = textoBajo(&f->gameObject(), clave);
    textos.push_back(celda ? celda->text : "0");
    claves.push_back(ValorCelda(textos.back()));
  }
  const std::vector<std::size_t> orden = OrdenDescendente(claves);
  for (std::size_t i : orden) filas[i]->setAsLastSibling();
  // With a single row there is no rival to show, so the text stays as it was.
  if (filas.size() < 2 || !TextoInferior) return;
  const bool propiaPrimera = clonEstadisticaJugador && filas[orden[0]] == &clonEstadisticaJugador->transform();
  TextoInferior->text = textos[orden[propiaPrimera ? 1 : 0]];
}

// --- deaths and kills ---

void Estadisticas::CmdIncrementarMuertes() { clientCall(&Estadisticas::RpcIncrementarMuertes); }

void Estadisticas::RpcIncrementarMuertes() { IncrementarMuertes(); }

void Estadisticas::IncrementarMuertes() {
  // Once this peer's match has ended, its counters stay frozen.
  if (finJuego()) return;
  ++muertes;
  if (Muertes) Muertes->text = std::to_string(muertes);
}

// The killer may be a bot or a player. The server credits a bot directly, except in battle royale,
// then asks all clients; the one whose local player has this netId answers with its own command,
// and that command's client call raises the count everywhere.
void Estadisticas::CmdDetectarJugadorAbatio(std::uint32_t netIdEmisor) {
  if (!esModo(static_cast<int>(modosJuego::BattleRoyale))) acreditarBot(netIdEmisor);
  clientCall(&Estadisticas::RpcDetectarJugadorAbatio, netIdEmisor);
}

void Estadisticas::acreditarBot(std::uint32_t netIdEmisor) {
  const AdministradorBots* bots = world().findObjectOfType<AdministradorBots>(true);
  if (!bots) return;
  for (const Ref<GameObject>& b : bots->bots) {
    const ZombiWithGun* z = b ? b->getComponent<ZombiWithGun>() : nullptr;
    if (!z || z->netId() != netIdEmisor) continue;
    if (auto* e = b->getComponent<EstadisticasAgente>()) e->AcreditarAbatido();
    return;
  }
}

void Estadisticas::RpcDetectarJugadorAbatio(std::uint32_t netIdEmisor) {
  VidaJugador* vida = getComponent<VidaJugador>();
  if (!vida) return;
  // DetectarJugadores may change vida->jugadores inside the loop, which could invalidate iterators
  // over the original.
  const std::vector<Ref<GameObject>> lista = vida->jugadores;  // as it stood when the walk began
  for (const Ref<GameObject>& entrada : lista) {
    GameObject* go = entrada.get();
    Estadisticas* otro = go ? go->getComponent<Estadisticas>() : nullptr;
    if (!otro) {
      vida->DetectarJugadores();  // a player left: the list is found again, the walk goes on
      continue;
    }
    if (otro->isLocalPlayer() && otro->netId() == netIdEmisor) {
      otro->IncrementarAbatidosRemoto();
      return;
    }
  }
}

// Runs on the killer's own peer, so the streak and its popup stay local. The kill itself is not
// counted here: it comes back through RpcIncrementarAbatidos, and counting it here too would add
// it twice.
void Estadisticas::IncrementarAbatidosRemoto() {
  const double ahora = world().time().realtimeSinceStartup();
  rachaActual = RachaTrasAbatir(rachaActual, horaUltimoAbatido, ahora);
  horaUltimoAbatido = ahora;
  world().service<UiViews>().queuePopup(PopupRacha(rachaActual));
  command(&Estadisticas::CmdIncrementarAbatidos);
}

void Estadisticas::CmdIncrementarAbatidos() { clientCall(&Estadisticas::RpcIncrementarAbatidos); }

void Estadisticas::RpcIncrementarAbatidos() { IncrementarAbatidos(); }

void Estadisticas::IncrementarAbatidos() {
  if (finJuego()) return;
  ++abatidos;
  // Written before sorting, because OrdenarFilasEstadistica ranks by the text in the cells, not by
  // the counters.
  if (Abatidos) Abatidos->text = std::to_string(abatidos);
  // In KingOfTheHill rows rank by hill time and TextoSuperior shows it, so a kill changes just its
  // own cell.
  if (!esModo(static_cast<int>(modosJuego::KingOfTheHill))) {
    if (isLocalPlayer()) {
      OrdenarFilasEstadistica();
      if (TextoSuperior) TextoSuperior->text = std::to_string(abatidos);
    } else {
      ordenarDesdeLocal();
    }
  }
  // Weapons change on the killer's own peer alone, after the count has been raised.
  if (esModo(static_cast<int>(modosJuego::GunGame)) && isLocalPlayer()) soltarArmasGunGame();
}

void Estadisticas::soltarArmasGunGame() {
  ControladorArmas* armas = getComponent<ControladorArmas>();
  if (!armas) return;
  armas->abatidosGunGame = abatidos;  // the ladder climbs by the scoreboard's count
  armas->SoltarArmas();
}

// --- hill time ---

void Estadisticas::CmdAsignarTiempoEnColina(std::int32_t tiempoEnColina) {
  if (finJuego()) return;
  // Only the hill sends it, and only in its own mode.
  if (!esModo(static_cast<int>(modosJuego::KingOfTheHill))) {
    world().log().info("hill time from " + gameObject().name() + " ignored outside KingOfTheHill");
    return;
  }
  clientCall(&Estadisticas::RpcAsignarTiempoEnColina, tiempoEnColina);
}

// The value is the new total, not an increment: 12 followed by 13 leaves 13, and a repeat changes
// nothing.
void Estadisticas::RpcAsignarTiempoEnColina(std::int32_t tiempoEnColina) {
  setSyncVar(&Estadisticas::tiempoColina, tiempoEnColina);
  if (TiempoColina) TiempoColina->text = std::to_string(tiempoColina);
  if (isLocalPlayer()) {
    OrdenarFilasEstadistica();
    if (TextoSuperior) TextoSuperior->text = std::to_string(tiempoColina);
  } else {
    ordenarDesdeLocal();
  }
}

// --- the end of a match ---

void Estadisticas::CmdFinalizarPartidaGunGame() {
  // A claim to the top of the ladder means nothing in another mode.
  if (!esModo(static_cast<int>(modosJuego::GunGame))) {
    world().log().info("GunGame win from " + gameObject().name() + " ignored outside GunGame");
    return;
  }
  clientCall(&Estadisticas::RpcFinalizarPartidaGunGame);
}

// Arrives on the peers' copies of the winner's object, so partidaGlobal here ends the match of the
// receiving peer, as a loss.
void Estadisticas::RpcFinalizarPartidaGunGame() {
  if (isLocalPlayer()) return;  // the winner ends its own match
  StopAllCoroutines();
  ordenarDesdeLocal();
  if (partidaGlobal) partidaGlobal->finPartida(false);
}

void Estadisticas::finalizarPartida() {
  if (!isLocalPlayer()) return;
  StopAllCoroutines();
  // Must come before the test below, which takes the first child of the list as the winner. With
  // no list or no row the result is a loss.
  OrdenarFilasEstadistica();
  GameObject* lista = Lista.get();
  const bool ganador = lista && clonEstadisticaJugador && lista->transform().childCount() > 0 &&
                       lista->transform().child(0) == &clonEstadisticaJugador->transform();
  if (partidaGlobal) partidaGlobal->finPartida(ganador);
}

// --- the clock ---

void Estadisticas::CmdActualizarTiempo(std::int32_t minutos) {
  // Not registered in describe, so this is a plain call made by the server's clock and not a
  // message from a client.
  if (!isServer()) return;
  tiempo = minutos;  // a server without a client of its own counts down too
  clientCall(&Estadisticas::RpcActualizarTiempo, minutos);
}

void Estadisticas::RpcActualizarTiempo(std::int32_t minutos) { AsignarTiempo(minutos); }

void Estadisticas::AsignarTiempo(std::int32_t minutos) {
  tiempo = minutos;
  if (reloj) reloj->text = std::to_string(minutos);
  // Clock messages reach the copies of all players, but finalizarPartida returns at once on those
  // that are not local.
  if (minutos <= 0) finalizarPartida();
}

// Sends the full length at the start and again after a second, rereading the setting, then one
// minute less every 60 seconds. For 10 minutes that is 10 at 0 s, 10 at 1 s, 9 at 61 s and 0 at
// 601 s, where the loop stops. The loop can test tiempo right after sending because
// CmdActualizarTiempo sets it directly.
Routine Estadisticas::TiempoPartida() {
  auto duracion = [this] { return partidaGlobal ? partidaGlobal->GetTiempoPartida() : 10; };
  CmdActualizarTiempo(duracion());
  co_await WaitForSeconds{1};
  CmdActualizarTiempo(duracion());
  if (tiempo <= 0) co_return;
  co_await WaitForSeconds{60};
  while (true) {
    CmdActualizarTiempo(tiempo - 1);
    if (tiempo <= 0) co_return;
    co_await WaitForSeconds{60};
  }
}

// --- the desktop's scoreboard key ---

void Estadisticas::Update() {
  if (isLocalPlayer()) MostrarTablaMientrasTab();
}

void Estadisticas::MostrarTablaMientrasTab() {
  const Input& entrada = world().service<Input>();
  AdministradorRed* r = red();
  // The waiting room removes the row, so the key does nothing there.
  if (!r || !r->MasterCanvas || !clonEstadisticaJugador) return;
  // tablaPorTab_ records that the key opened the canvas. If a menu already had it open, the flag
  // stays false and releasing the key does not close that menu.
  if (entrada.getButtonDown("Estadisticas") && !r->MasterCanvas->activeSelf()) {
    r->MasterCanvas->setActive(true);
    tablaPorTab_ = true;
  } else if (tablaPorTab_ && !entrada.getButton("Estadisticas")) {
    tablaPorTab_ = false;
    // The end of the match keeps the canvas open with its result.
    if (!r->finJuego) r->MasterCanvas->setActive(false);
  }
}

}  // namespace rf
