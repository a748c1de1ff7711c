/*
 * Carries the player from the menu into a match and back: opening or joining a room, choosing a
 * map, counting down to the scene change and reporting lost connections. StartHostGame,
 * StartHostGameAlone or JoinGame start the connection, and AsignarJugadorLocal then sets jugador,
 * which the coroutines take as the sign that the room works. CambiarEscena starts or cancels the
 * countdown, with cargandoPartida as the shared lock. Scene loads arrive in AlCargarEscena, which
 * resets the state for menu, waiting room or map, and Update serves the in-match menu and
 * spectating.
 */
#include "match/AdministradorRed.hpp"

#include "match/ControladorPartidaGlobal.hpp"
#include "match/SincronizarDatosPartida.hpp"
#include "match/puertoPartida.hpp"
#include "match/reglasResolucion.hpp"
#include "platform/audio/audio_listener.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/net/net_address.hpp"
#include "platform/net/network_discovery.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/post_process_volume.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/screen.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_call.hpp"
#include "platform/ui/ui_views.hpp"
#include "player/ControladorJugador.hpp"
#include "ui/AdministradorAnuncios.hpp"
#include "ui/horizontalSelector.hpp"

#include <algorithm>
#include <cctype>

namespace rf {

namespace {

constexpr const char* kSalaEspera = "salaEspera";
constexpr const char* kMenu = "menu";

// True for an empty string as well, since all_of holds over nothing; that is how the "" set when a
// room opens counts as no map chosen. The unsigned char parameter keeps isspace defined for bytes
// above 127.
bool vaciaOEspacios(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

// Depth first from `go` itself, active objects only, enabled or not: the view camera of a
// player object.
Camera* primeraCamara(GameObject& go) {
  if (!go.activeInHierarchy()) return nullptr;
  if (Camera* c = go.getComponent<Camera>()) return c;
  for (Transform* ch : go.transform().children())
    if (Camera* c = primeraCamara(ch->gameObject())) return c;
  return nullptr;
}

}  // namespace

void AdministradorRed::describe(TypeBuilder<AdministradorRed>& b) {
  b.inherit<NetworkManager>()
      .field("camaraPrincipal", &AdministradorRed::camaraPrincipal)
      .field("camaraMuerte", &AdministradorRed::camaraMuerte)
      .field("MasterCanvas", &AdministradorRed::MasterCanvas)
      .field("map", &AdministradorRed::map)
      .field("audSourcePartidaEncontrada", &AdministradorRed::audSourcePartidaEncontrada)
      .field("audSourceMapaSeleccionado", &AdministradorRed::audSourceMapaSeleccionado)
      .field("mapas", &AdministradorRed::mapas)
      .field("sinMapa", &AdministradorRed::sinMapa)
      .field("puedePrecionarBotonCancelar", &AdministradorRed::puedePrecionarBotonCancelar)
      .field("contenedorPartidasEncontradas", &AdministradorRed::contenedorPartidasEncontradas)
      .field("partidaEncontrada", &AdministradorRed::partidaEncontrada);
  // The name string is separate from the method pointer, so renaming a method in C++ does not
  // rename what the UI calls.
  uiMethod(b, "StartHostGame", &AdministradorRed::StartHostGame);
  uiMethod(b, "StartHostGameAlone", &AdministradorRed::StartHostGameAlone);
  uiMethod(b, "Unirme", &AdministradorRed::Unirme);
  uiMethod(b, "JoinGame", &AdministradorRed::JoinGame);
  uiMethod(b, "Desconectar", &AdministradorRed::Desconectar);
  uiMethod(b, "VolverASalaEspera", &AdministradorRed::VolverASalaEspera);
  uiMethod(b, "AsignarEscenaSeleccionada", &AdministradorRed::AsignarEscenaSeleccionada);
  uiMethod(b, "CambiarEscena", &AdministradorRed::CambiarEscena);
  uiMethod(b, "PermitirPrecionarBotonCancelar", &AdministradorRed::PermitirPrecionarBotonCancelar);
}

void AdministradorRed::Awake() {
  NetworkManager::Awake();
  // The manager persists: it hears every scene load, the menu's first one included.
  escenaCargada_ = world().sceneLoaded.subscribe(this, [this](const std::string& e) { AlCargarEscena(e); });
}

// Undoes Awake in reverse order: the subscription goes first because its lambda holds this and
// must not run once the manager is being torn down.
void AdministradorRed::OnDestroy() {
  world().sceneLoaded.unsubscribe(escenaCargada_);
  NetworkManager::OnDestroy();
}

void AdministradorRed::Start() {
  partidaGlobal = world().findObjectOfType<ControladorPartidaGlobal>(true);
  discovery = world().findObjectOfType<NetworkDiscovery>(true);
  // By path: the vehicle canvases wait switched off.
  if (!MasterCanvas) MasterCanvas = world().findByPath("Canvas - MasterCanvas");
  // A lookup may find nothing, which is why the methods below test these references before using
  // them.
  Canvas = world().findByPath("Canvas");
  CanvasHelicoptero = world().findByPath("CanvasHelicoptero");
  CanvasCarro = world().findByPath("CanvasCarro");
  CanvasSalud = world().findByPath("CanvasSalud");
}

// --- small helpers over the waiting-room view ---

GameObject* AdministradorRed::enSalaEspera(std::string_view ruta) const {
  // Paths are relative to the waiting-room view: "temporizador" is searched as "View -
  // salaEspera/temporizador". A missing canvas or path gives null, and the helpers built on this
  // then do nothing.
  if (!MasterCanvas) return nullptr;
  Transform* t = MasterCanvas->transform().find(std::string("View - salaEspera/").append(ruta));
  return t ? &t->gameObject() : nullptr;
}

void AdministradorRed::mostrar(std::string_view ruta, bool visible) const {
  if (GameObject* go = enSalaEspera(ruta)) go->setActive(visible);
}

void AdministradorRed::activarDesplegables(bool activos) const {
  for (const char* nombre : {"DropdownModoJuego", "DropdownTiempo"})
    if (GameObject* go = enSalaEspera(nombre))
      if (auto* d = go->getComponent<Dropdown>()) d->interactable = activos;
}

void AdministradorRed::textoBotonIniciar(const char* texto) const {
  GameObject* boton = enSalaEspera("Button - iniciarPartida");
  if (!boton || boton->transform().childCount() == 0) return;
  if (auto* t = boton->transform().child(0)->gameObject().getComponentInChildren<Text>(true)) t->text = texto;
}

void AdministradorRed::textoSegundos(const char* texto) const {
  if (GameObject* go = enSalaEspera("temporizador/segundos"))
    if (auto* t = go->getComponent<Text>()) t->text = texto;
}

void AdministradorRed::habilitarSelectorBots(bool habilitado) const {
  if (partidaGlobal && partidaGlobal->horizontalSelector) partidaGlobal->horizontalSelector->habilitado = habilitado;
}

void AdministradorRed::activarEscuchaCamaraPrincipal(bool activa) const {
  if (!camaraPrincipal) return;
  if (auto* l = camaraPrincipal->getComponent<AudioListener>()) l->setEnabled(activa);
}

void AdministradorRed::asignarPuedeVolar(bool estado) { ControladorJugador::AsignarPuedeVolarJugadorLocal(world(), estado); }

void AdministradorRed::mostrarCursor(bool visible) const { world().service<Screen>().setCursorVisible(visible); }

// The lowest quality level plays without lights or screen effects.
void AdministradorRed::quitarLucesYPostProceso() {
  // The whole object goes, not just the Light or volume component, so anything else on the same
  // object disappears with it.
  for (Light* luz : world().findObjectsOfType<Light>(true)) world().destroy(&luz->gameObject());
  for (PostProcessVolume* v : world().findObjectsOfType<PostProcessVolume>(true)) world().destroy(&v->gameObject());
}

bool AdministradorRed::esModo(int modo) const {
  // Without partidaGlobal the answer is false for every mode, so callers fall into their branch
  // for the other modes.
  return partidaGlobal && static_cast<int>(partidaGlobal->modoJuego) == modo;
}

// --- local address ---

std::optional<std::string> AdministradorRed::ObtenerIpLocal() {
  std::string ip = net::deviceIpv4(world().setting("ip"));
  if (ip.empty()) {
    world().log().error("No network adapters with an IPv4 address in the system!");
    return std::nullopt;
  }
  return ip;
}

// --- hosting and joining ---

// A new room forgets the last connection error: its popup and the clearing of `jugador` would
// otherwise land in the room just joined and leave it without a local player.
void AdministradorRed::olvidarErrorAnterior() { CancelInvoke(&AdministradorRed::MostrarPopUpDesconectado); }

void AdministradorRed::StartHostGame() {
  olvidarErrorAnterior();
  const std::optional<std::string> ip = ObtenerIpLocal();
  if (!ip) return;
  // A loopback address means the device is on no network others could join. Leaving here comes
  // before any view change, so the player stays where they were, with the popup on top.
  if (*ip == "127.0.0.1") {
    PopUpNoConectadoNingunaRed();
    return;
  }
  // The port is computed from the host's address, and JoinGame applies the same function to the
  // address it is given. Both ends therefore reach the same port without exchanging it; a change
  // to PuertoPartida has to reach both peers.
  const std::optional<int> puerto = PuertoPartida(*ip);
  if (!puerto) {
    world().log().error("this device's address '" + *ip + "' is not a dotted IPv4 address");
    return;
  }
  mostrar("Cargando", false);
  world().service<UiViews>().raiseEvent("cambiarASalaEspera");
  // Address and port must be in place before the coroutine below calls startHost 0.3 s later.
  networkAddress = *ip;
  networkPort = *puerto;
  // An empty name drops the choice left from an earlier room, so CambiarEscena asks for a map
  // until one is picked.
  AsignarEscenaSeleccionada("");
  StartCoroutine(IniciarComoHost(0.3f));
  EnviarIp();
}

// Needs no network: it skips the address check, leaves networkAddress and networkPort as they are
// and does not announce the room through EnviarIp.
void AdministradorRed::StartHostGameAlone() {
  olvidarErrorAnterior();
  mostrar("Cargando", false);
  world().service<UiViews>().raiseEvent("cambiarASalaEspera");
  AsignarEscenaSeleccionada("");
  StartCoroutine(IniciarComoHost(0.3f));
}

Routine AdministradorRed::IniciarComoHost(float tiempo) {
  co_await WaitForSeconds{tiempo};
  const bool abierta = startHost();
  co_await WaitForSeconds{1};
  // One second after startHost the local player should have reported in through
  // AsignarJugadorLocal. If not, the result of startHost picks the message: kAlertaPerdido when it
  // succeeded, kAlertaEnUso when it failed.
  if (!jugador) {
    ErrorConexion(abierta ? kAlertaPerdido : kAlertaEnUso);
    StopAllCoroutines();
  }
}

// Opens the search view and connects to nothing yet; the connection is made by JoinGame once there
// is an address.
void AdministradorRed::Unirme() {
  const std::optional<std::string> ip = ObtenerIpLocal();
  if (!ip) return;
  if (*ip == "127.0.0.1") {
    PopUpNoConectadoNingunaRed();
    return;
  }
  world().service<UiViews>().raiseEvent("cambiarBuscandoPartida");
}

void AdministradorRed::JoinGame(const std::string& ip) {
  const std::optional<int> puerto = PuertoPartida(ip);
  if (!puerto) {
    world().log().warning("join: '" + ip + "' is not a dotted IPv4 address");
    return;
  }
  olvidarErrorAnterior();
  // Cleared for each attempt, so a failure before OnClientConnect is not reported as the loss of a
  // working connection.
  conectadoAlServidor = false;
  networkAddress = ip;
  networkPort = *puerto;
  startClient();
}

void AdministradorRed::Desconectar() {
  mostrar("temporizador", false);
  // Stopped before the network goes down, so that a running countdown cannot go on to change the
  // scene of a room already left.
  StopAllCoroutines();
  cargandoPartida = false;  // a countdown left half-way must not lock the next room
  stopClient();
  stopHost();
  activarEscuchaCamaraPrincipal(true);
  DejarDeEnviarIpServidor();
}

void AdministradorRed::VolverASalaEspera() {
  // Changing the scene for everybody is the server's job, so a client's call does nothing, and
  // neither does a call from the waiting room or menu.
  if (!system().isServer() || world().activeSceneName() == kSalaEspera || world().activeSceneName() == kMenu) return;
  serverChangeScene(kSalaEspera);
}

void AdministradorRed::PopUpNoConectadoNingunaRed() { world().service<UiViews>().showPopup("alert", kAlertaSinRed); }

// --- map choice and countdown ---

void AdministradorRed::AsignarEscenaSeleccionada(const std::string& nombreEscena) {
  // The map is fixed while the countdown runs, because IniciandoPartida reads escenaSeleccionada
  // only at its end.
  if (cargandoPartida) return;
  const bool battleRoyale = nombreEscena == "BattleRoyale";
  if (partidaGlobal) {
    partidaGlobal->MapaSeleccionado(battleRoyale);
    if (auto* selector = partidaGlobal->horizontalSelector.get()) {
      // BattleRoyale turns the bot selector off and any other map turns it back on in Deathmatch;
      // in the remaining modes the selector keeps the state it had.
      if (battleRoyale)
        selector->Deshabilitar();
      else if (partidaGlobal->modoJuego == modosJuego::Deathmatch)
        selector->Habilitar();
    }
  }
  world().log().info(nombreEscena);
  escenaSeleccionada = nombreEscena;
  GameObject* lista = enSalaEspera("lista/mapas");
  if (!lista) return;
  // Buttons and pictures are paired by position: the third button under lista/mapas shows
  // mapas[2]. The button's object name must equal the scene name, so reordering or renaming
  // buttons breaks the pairing or the highlight.
  const auto& botones = lista->transform().children();
  for (std::size_t i = 0; i < botones.size(); ++i) {
    GameObject& boton = botones[i]->gameObject();
    auto* imagen = boton.getComponent<Image>();
    if (!imagen) continue;
    if (boton.name() == nombreEscena) {
      if (audSourceMapaSeleccionado) audSourceMapaSeleccionado->play();
      imagen->color = Color::yellow();
      if (i < mapas.size() && map) map->sprite = mapas[i];
    } else {
      imagen->color = Color::white();
    }
  }
}

void AdministradorRed::CambiarEscena() {
  if (vaciaOEspacios(escenaSeleccionada)) {
    world().service<UiViews>().showPopup("seleccioneMapa");
    return;
  }
  if (!cargandoPartida) {
    StopAllCoroutines();
    StartCoroutine(IniciandoPartida());
  } else {
    // PresionoCancelar resets the panel but leaves the lock alone, so it is released here;
    // otherwise the next press would cancel again instead of starting.
    PresionoCancelar();
    cargandoPartida = false;
  }
}

Routine AdministradorRed::IniciandoPartida() {
  // Without a local player the panel shows but never counts; pressing start again cancels.
  if (!jugador) StopAllCoroutines();
  // From here until the lock is released, map choices are ignored, new joiners are turned away and
  // another press of the button cancels.
  cargandoPartida = true;
  activarDesplegables(false);
  textoBotonIniciar("Cancel");
  mostrar("temporizador", true);
  habilitarSelectorBots(false);
  co_await NextFrame{};
  // Three seconds of counting, one on "0" and one behind the loading panel make about five seconds
  // from the press to the scene change.
  for (const char* s : {"3", "2", "1"}) {
    textoSegundos(s);
    co_await WaitForSecondsRealtime{1};
  }
  textoSegundos("0");
  // The game mode goes out two seconds before serverChangeScene, while the clients are still in
  // the waiting room.
  if (jugador)
    if (auto* sincronizar = jugador->getComponent<SincronizarDatosPartida>()) sincronizar->EnviarModoJuegoClientes();
  co_await WaitForSecondsRealtime{1};
  mostrar("temporizador", false);
  mostrar("Cargando", true);
  co_await WaitForSecondsRealtime{1};
  world().service<UiViews>().raiseEvent("conectado");
  serverChangeScene(escenaSeleccionada);
  cargandoPartida = false;
}

void AdministradorRed::PresionoCancelar() {
  mostrar("temporizador", false);
  StopAllCoroutines();
  textoBotonIniciar("Start");
  // In BattleRoyale the dropdowns and the bot selector stay locked after a cancel; the other modes
  // get both back.
  if (esModo(static_cast<int>(modosJuego::BattleRoyale))) return;
  activarDesplegables(true);
  habilitarSelectorBots(true);
}

// --- connections ---

void AdministradorRed::OnServerConnect(NetworkConnection conn) {
  NetworkManager::OnServerConnect(conn);
  // During a match the host refuses joiners itself; the client's own check stays besides.
  if (conn.connectionId > 0 && (cargandoPartida || world().activeSceneName() != "salaEspera")) {
    // Checking the lock as well as the scene matters during the countdown, when the active scene
    // is still salaEspera but the match is about to start.
    closeConnection(conn.connectionId);
    world().log().info("usuario desconectado");
  }
}

void AdministradorRed::OnClientConnect() {
  NetworkManager::OnClientConnect();
  conectadoAlServidor = true;
}

// The same error can mean two things, so the earlier state decides. An end without error reads as
// closed by the host if the client had been connected and as a rejection if not; a Timeout reads
// as lost or as nobody there.
const char* AdministradorRed::causaDesconexion(net::NetError error, bool estabaConectado) {
  switch (error) {
    case net::NetError::Refused:
    case net::NetError::ServerFull: return kAlertaRechazada;
    case net::NetError::VersionMismatch: return kAlertaVersion;
    case net::NetError::None: return estabaConectado ? kAlertaCerrada : kAlertaRechazada;
    case net::NetError::ConnectFailed:
    case net::NetError::HandshakeTimeout: return kAlertaNadie;
    case net::NetError::Timeout:
    case net::NetError::ProtocolError: break;
  }
  return estabaConectado ? kAlertaPerdido : kAlertaNadie;
}

void AdministradorRed::OnClientDisconnect(net::NetError error) {
  stopClient();
  if (error != net::NetError::None)
    world().log().error(std::string("ClientDisconnected due to error: ") + net::errorName(error));
  // The flag is read before the line below clears it; swapped, a lost match would be reported as a
  // failed attempt to join.
  ErrorConexion(causaDesconexion(error, conectadoAlServidor));
  conectadoAlServidor = false;
}

void AdministradorRed::AsignarJugadorLocal(GameObject& jugadorLocal) {
  // Set before the camera lookup, so the coroutines waiting for a player continue even if the
  // object has no "root/camara".
  jugador = &jugadorLocal;
  Transform* vista = jugadorLocal.transform().find("root/camara");
  if (!vista) return;
  CamaraJugador = vista->gameObject().getComponent<Camera>();
  audioListener = vista->gameObject().getComponent<AudioListener>();
  // The weapon camera is taken from the first child of the view camera, so the order of children
  // in the player object matters.
  Transform* arma = vista->child(0);
  CamaraArma = arma ? arma->gameObject().getComponent<Camera>() : nullptr;
}

void AdministradorRed::ErrorConexion(std::string causa) {
  // Kept in a member because the popup is shown a second later by Invoke, which passes no argument
  // along.
  causaAlerta_ = std::move(causa);
  if (MasterCanvas) MasterCanvas->setActive(true);
  if (MasterCanvas)
    if (Transform* panel = MasterCanvas->transform().find("View - BuscandoPartida/PanelEstableciendoConexion"))
      panel->gameObject().setActive(false);
  Invoke(&AdministradorRed::MostrarPopUpDesconectado, 1);
  DejarDeEnviarIpServidor();
  mostrarAnuncio();
}

void AdministradorRed::mostrarAnuncio() {
  if (auto* anuncios = world().findObjectOfType<AdministradorAnuncios>(true)) anuncios->ShowAd();
}

void AdministradorRed::MostrarPopUpDesconectado() {
  world().service<UiViews>().showPopup("alert", causaAlerta_);
  jugador = nullptr;
}

void AdministradorRed::ClienteConectado() { world().service<UiViews>().showPopup("conectado"); }

// --- scene loads ---

void AdministradorRed::AlCargarEscena(const std::string& escena) {
  if (escena == kMenu) {
    if (camaraPrincipal) camaraPrincipal->setActive(true);
    // Among others this ends a pending DesactivarMasterCanvas, which would hide the canvas if the
    // player returned to the menu within five seconds of a map load.
    StopAllCoroutines();
    cargandoPartida = false;
    mostrarCursor(true);
    for (GameObject* arma : world().findGameObjectsWithTag("arma")) world().destroy(arma);
    if (Canvas)
      if (Component* controles = Canvas->getComponent("Controles")) controles->setEnabled(true);
    if (map) map->sprite = sinMapa;
  } else if (escena == kSalaEspera) {
    PrepararSalaEspera();
  } else {
    PrepararMapa();
  }
}

void AdministradorRed::PrepararSalaEspera() {
  if (camaraPrincipal) camaraPrincipal->setActive(true);
  activarDesplegables(true);
  mostrar("temporizador", false);
  textoBotonIniciar("Start");
  habilitarSelectorBots(true);
  cargandoPartida = false;
  mostrarCursor(true);
  if (!map)
    if (GameObject* imagen = enSalaEspera("Image")) map = imagen->getComponent<Image>();
  // The last countdown left "0" on the panel; the next one should open on "3".
  textoSegundos("3");
  finJuego = false;
  StartCoroutine(EsperarAparicionJugador());
}

void AdministradorRed::PrepararMapa() {
  finJuego = false;
  if (camaraPrincipal) camaraPrincipal->setActive(false);
  mostrarCursor(false);
  if (Canvas)
    if (Component* controles = Canvas->getComponent("Controles")) controles->setEnabled(false);
  // The player watched in the previous match must not be put into this match's spectator queue by
  // SiguienteEspectador.
  jugadorAnterior = nullptr;
  if (world().service<Quality>().level() == 0) quitarLucesYPostProceso();
  StartCoroutine(DesactivarMasterCanvas(5));
  // Called on each map load with true or false, so a permission from an earlier BattleRoyale or
  // KingOfTheHill match is withdrawn in the other modes.
  asignarPuedeVolar(esModo(static_cast<int>(modosJuego::BattleRoyale)) ||
                    esModo(static_cast<int>(modosJuego::KingOfTheHill)));
  if (partidaGlobal) world().log().info(ControladorPartidaGlobal::nombreModo(partidaGlobal->modoJuego));
}

Routine AdministradorRed::DesactivarMasterCanvas(float tiempo) {
  co_await WaitForSeconds{tiempo};
  if (MasterCanvas) MasterCanvas->setActive(false);
}

Routine AdministradorRed::EsperarAparicionJugador() {
  while (!jugador) co_await NextFrame{};
  asignarIndicadorDaño();
  activarEscuchaCamaraPrincipal(false);
  try {
    auto* identidad = jugador ? jugador->getComponent<NetworkIdentity>() : nullptr;
    // The host is also the server, so the connected popup appears for joined clients and not for
    // the one who opened the room.
    if (identidad && !identidad->isServer()) ClienteConectado();
  } catch (const std::exception&) {
    // the welcome popup is a nicety: a missing popup must not stop the match
  }
}

// --- every frame ---

void AdministradorRed::Update() {
  const std::string& escena = world().activeSceneName();
  // A scene that is neither menu nor waiting room counts as a map, matching the last branch of
  // AlCargarEscena; a new non-match scene would have to be added in both places.
  const bool enMapa = escena != kMenu && escena != kSalaEspera;
  const Input& entrada = world().service<Input>();
  if (puedePrecionarBotonCancelar && enMapa && entrada.getButtonUp("Cancelar")) AlternarMenuEnPartida();
  if (finJuego && entrada.pointerDown() && esModo(static_cast<int>(modosJuego::BattleRoyale)))
    SiguienteEspectador();
}

void AdministradorRed::AlternarMenuEnPartida() {
  if (!MasterCanvas) return;
  // The canvas itself holds the open or closed state. Opening switches to native resolution and
  // shows the cursor; closing goes to 480p in BattleRoyale or to the saved preference in the other
  // modes.
  const bool visible = !MasterCanvas->activeSelf();
  MasterCanvas->setActive(visible);
  if (visible) {
    ControladorPartidaGlobal::CambiarResolucion(world(), kResolucionNativa);
    mostrarCursor(true);
    return;
  }
  if (esModo(static_cast<int>(modosJuego::BattleRoyale)))
    ControladorPartidaGlobal::CambiarResolucion(world(), "480p (low)");
  else
    ControladorPartidaGlobal::CambiarResolucion(world(), world().service<Preferences>().getString("resolucion"));
  mostrarCursor(false);
}

void AdministradorRed::SiguienteEspectador() {
  if (GameObject* anterior = jugadorAnterior.get()) {
    if (Camera* camara = primeraCamara(*anterior)) camara->setEnabled(false);
    // The watched player goes to the back before the next is taken from the front. With A, B and C
    // queued the clicks show A, B, C, A, and a lone remaining player is simply picked again.
    jugadoresExceptoDuenio.push_back(anterior);
  }
  // Players who left are skipped: their entries read as gone.
  while (!jugadoresExceptoDuenio.empty() && !jugadoresExceptoDuenio.front()) jugadoresExceptoDuenio.pop_front();
  if (jugadoresExceptoDuenio.empty()) {
    jugadorAnterior = nullptr;
    return;
  }
  GameObject* siguiente = jugadoresExceptoDuenio.front().get();
  jugadoresExceptoDuenio.pop_front();
  jugadorAnterior = siguiente;
  if (Transform* cuerpo = siguiente->transform().find("cuerpo")) cuerpo->gameObject().setActive(false);
  if (Camera* camara = primeraCamara(*siguiente)) camara->setEnabled(true);
}

// Fills the queue that SiguienteEspectador draws from with the tagged players other than the local
// one, in the order the tag search returns them.
void AdministradorRed::asignarJugadoresExceptoDuenio() {
  for (GameObject* otro : world().findGameObjectsWithTag("jugador")) {
    if (otro == jugador.get()) continue;
    world().log().info(otro->name());
    jugadoresExceptoDuenio.push_back(otro);
  }
}

void AdministradorRed::ActivarCanvas(std::optional<std::string_view> nombre) {
  bool pie, carro, helicoptero;
  if (!nombre) {
    pie = true, carro = false, helicoptero = false;
  } else if (*nombre == "Carro") {
    pie = false, carro = true, helicoptero = false;
  } else if (*nombre == "Helicoptero") {
    pie = false, carro = false, helicoptero = true;
  } else {
    // An unknown name leaves the canvases as they are, whereas no name at all means on foot and
    // brings back the ordinary canvas.
    return;
  }
  if (Canvas) Canvas->setActive(pie);
  if (CanvasCarro) CanvasCarro->setActive(carro);
  if (CanvasHelicoptero) CanvasHelicoptero->setActive(helicoptero);
}

// --- LAN discovery: the broadcast of a host others can join ---

void AdministradorRed::EnviarIp() {
  // Without a discovery object the room still opens; it is just not announced on the local
  // network.
  if (!discovery) return;
  discovery->initialize();
  discovery->startAsServer();
}

void AdministradorRed::DejarDeEnviarIpServidor() {
  // Desconectar and ErrorConexion also run on clients, so the broadcast is stopped only where this
  // peer was the one sending it.
  if (discovery && discovery->isServer()) discovery->stopBroadcast();
}

std::string AdministradorRed::rolRed() const {
  switch (system().mode()) {
    case NetworkSystem::Mode::Host: return "host";
    case NetworkSystem::Mode::Server: return "server";
    case NetworkSystem::Mode::Client: return "client";
    case NetworkSystem::Mode::Offline: break;
  }
  return "offline";
}

}  // namespace rf
