// The waiting room on one device: map choice, the start countdown and its cancel, the
// battle-royale map's fixed settings, the canvases table and the end of a match.
#include "match/AdministradorRed.hpp"
#include "match/ControladorPartidaGlobal.hpp"
#include "mundo_juego.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/post_process_volume.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "ui/horizontalSelector.hpp"

namespace rf {
namespace {

using prueba::MundoMenu;

const std::string kSala = "Canvas - MasterCanvas/View - salaEspera/";

// Each test gets a new world already in the waiting room, with a local player. The raw pointers
// refer to objects of the world in m, so they are valid only as long as m lives.
class SalaEspera : public testing::Test {
protected:
  SalaEspera() {
    red = m.world.findObjectOfType<AdministradorRed>(true);
    partida = m.world.findObjectOfType<ControladorPartidaGlobal>(true);
    // The waiting room as a host playing alone sees it.
    red->StartHostGameAlone();
    // The scene name alone is not enough, because the countdown does not run until the local
    // player exists. A constructor cannot use ASSERT_TRUE, so a failure here is recorded and the
    // test body still runs.
    EXPECT_TRUE(m.runUntil([&] { return m.world.activeSceneName() == "salaEspera" && red->jugador; }, 3));
  }
  Dropdown& desplegable(const char* nombre) { return *m.at(kSala + nombre)->getComponent<Dropdown>(); }
  horizontalSelector& bots() { return *m.at(kSala + "horizontalSelector")->getComponent<horizontalSelector>(); }
  std::string texto(const std::string& ruta) { return m.at(kSala + ruta)->getComponent<Text>()->text; }
  bool visible(const std::string& ruta) { return m.at(kSala + ruta)->activeSelf(); }
  Color tinte(const char* mapa) { return m.at(kSala + "lista/mapas/" + mapa)->getComponent<Image>()->color; }
  // True only when both drop-downs can be used, so a false result means that at least one of them
  // is locked.
  bool usables() { return desplegable("DropdownModoJuego").interactable && desplegable("DropdownTiempo").interactable; }

  MundoMenu m;
  AdministradorRed* red;
  ControladorPartidaGlobal* partida;
};

TEST_F(SalaEspera, ChoosingAMapTintsItsButtonAndShowsItsPicture) {
  red->AsignarEscenaSeleccionada("fabrica");
  EXPECT_EQ(red->escenaSeleccionada, "fabrica");
  EXPECT_EQ(tinte("fabrica"), Color::yellow());
  EXPECT_EQ(tinte("hangar"), Color::white());
  EXPECT_EQ(red->map->sprite, "mapa_fabrica");
  // The bracket is the end of the log line's prefix, so this matches the name only at the start of
  // a message.
  EXPECT_EQ(m.count("] fabrica"), 1);  // the map's name is logged

  red->mapas.resize(1);  // a button past the pictures: selected, picture unchanged
  red->AsignarEscenaSeleccionada("BattleRoyale");
  EXPECT_EQ(red->escenaSeleccionada, "BattleRoyale");
  EXPECT_EQ(tinte("BattleRoyale"), Color::yellow());
  EXPECT_EQ(red->map->sprite, "mapa_fabrica");
}

// The battle-royale map overrides the mode and sets the length to 10 without touching what the
// drop-downs have selected. That is why choosing the hangar afterwards brings back GunGame and 20,
// the values picked at the start.
TEST_F(SalaEspera, TheBattleRoyaleMapFixesModeAndLengthUntilAnotherMapIsChosen) {
  desplegable("DropdownModoJuego").setValue(1);
  desplegable("DropdownTiempo").setValue(2);
  EXPECT_EQ(partida->modoJuego, modosJuego::GunGame);
  EXPECT_EQ(partida->GetTiempoPartida(), 20);

  red->AsignarEscenaSeleccionada("BattleRoyale");
  EXPECT_EQ(partida->modoJuego, modosJuego::BattleRoyale);
  EXPECT_EQ(partida->tiempoPartida, 10);
  EXPECT_FALSE(usables());
  EXPECT_FALSE(bots().habilitado);

  red->AsignarEscenaSeleccionada("hangar");
  EXPECT_EQ(partida->modoJuego, modosJuego::GunGame);  // what the drop-downs show
  EXPECT_EQ(partida->GetTiempoPartida(), 20);
  EXPECT_TRUE(usables());
  EXPECT_FALSE(bots().habilitado);  // only Deathmatch has bots

  desplegable("DropdownModoJuego").setValue(0);
  EXPECT_TRUE(bots().habilitado);
}

TEST_F(SalaEspera, AnyModeButDeathmatchSetsTheBotsToZeroAndHidesTheirButtons) {
  bots().Increment();
  bots().Increment();
  // The count has to be above zero before the mode changes, or the reset to zero below would prove
  // nothing.
  ASSERT_EQ(bots().valor(), 2);
  desplegable("DropdownModoJuego").setValue(2);
  EXPECT_EQ(bots().valor(), 0);
  EXPECT_FALSE(m.at(kSala + "horizontalSelector/botonIncrementar")->activeSelf());
  EXPECT_EQ(partida->modoJuego, modosJuego::KingOfTheHill);
}

TEST_F(SalaEspera, StartWithoutAMapAsksForOne) {
  // A name made only of spaces counts as no map. Each refused press leaves cargandoPartida false,
  // so the next one asks again instead of being taken as a cancel, and two presses give two
  // popups.
  for (const char* nombre : {"", "   "}) {
    red->escenaSeleccionada = nombre;
    red->CambiarEscena();
  }
  EXPECT_EQ(m.count("popup: seleccioneMapa"), 2);
  EXPECT_FALSE(red->cargandoPartida);
}

TEST_F(SalaEspera, TheCountdownLocksTheRoomThenMovesIntoTheMap) {
  red->AsignarEscenaSeleccionada("hangar");
  red->CambiarEscena();
  EXPECT_TRUE(red->cargandoPartida);
  EXPECT_EQ(texto("Button - iniciarPartida/Text"), "Cancel");
  EXPECT_TRUE(visible("temporizador"));
  EXPECT_FALSE(usables());
  EXPECT_FALSE(bots().habilitado);
  std::vector<std::string> vistos;
  // The condition is also the sampler: it is called as the world runs and stores the text only
  // when it changes. The list therefore shows that no number was skipped, repeated or out of
  // order.
  ASSERT_TRUE(m.runUntil([&] {
    const std::string s = texto("temporizador/segundos");
    if (vistos.empty() || vistos.back() != s) vistos.push_back(s);
    return s == "0";
  }, 5));
  EXPECT_EQ(vistos, (std::vector<std::string>{"3", "2", "1", "0"}));

  // The text already reads 0, but cargandoPartida is still set, so the room stays locked until the
  // map has loaded.
  red->AsignarEscenaSeleccionada("fabrica");  // ignored while counting
  EXPECT_EQ(red->escenaSeleccionada, "hangar");
  EXPECT_EQ(tinte("hangar"), Color::yellow());

  // The loading panel takes the place of the countdown panel before the scene changes, so the two
  // are checked in that order.
  ASSERT_TRUE(m.runUntil([&] { return visible("Cargando"); }, 2));
  EXPECT_FALSE(visible("temporizador"));
  ASSERT_TRUE(m.runUntil([&] { return m.world.activeSceneName() == "hangar"; }, 2));
  EXPECT_EQ(m.count("ui event: conectado"), 1);
  EXPECT_FALSE(red->cargandoPartida);
}

TEST_F(SalaEspera, TheCountdownRunsOnRealTime) {
  red->AsignarEscenaSeleccionada("hangar");
  m.world.setTimeScale(0);  // a paused game still counts down
  red->CambiarEscena();
  // The steps add up to 300 / 60 = 5 seconds of real time, enough to count from 3 to 0, while
  // scaled time does not move at all.
  for (int i = 0; i < 300 && texto("temporizador/segundos") != "0"; ++i) m.world.step(1.0f / 60);
  EXPECT_EQ(texto("temporizador/segundos"), "0");
}

// CambiarEscena is a toggle: the first call starts the count and the second, made while
// cargandoPartida is set, cancels it.
TEST_F(SalaEspera, PressingStartAgainCancels) {
  struct Caso {
    const char* mapa;
    bool desplegablesUsables;
  };
  // Cancelling brings back what the chosen map allows, not simply everything: the hangar frees the
  // drop-downs and the bots, while BattleRoyale keeps them locked. Both rows use the same room, so
  // the second also shows that a cancelled room can start a new count.
  for (const Caso& c : {Caso{"hangar", true}, Caso{"BattleRoyale", false}}) {
    SCOPED_TRACE(c.mapa);
    red->AsignarEscenaSeleccionada(c.mapa);
    red->CambiarEscena();
    m.run(80);  // into the count
    red->CambiarEscena();
    EXPECT_FALSE(red->cargandoPartida);
    EXPECT_EQ(texto("Button - iniciarPartida/Text"), "Start");
    EXPECT_FALSE(visible("temporizador"));
    EXPECT_EQ(usables(), c.desplegablesUsables);
    EXPECT_EQ(bots().habilitado, c.desplegablesUsables);
    // This runs well past the moment the count would have ended; a countdown still alive would
    // have loaded the map by then.
    m.run(400);  // the countdown is gone for good
    EXPECT_EQ(m.world.activeSceneName(), "salaEspera");
  }
}

TEST_F(SalaEspera, WithoutALocalPlayerThePanelShowsButNeverCounts) {
  // With no local player the start still sets cargandoPartida and shows the panel, but the number
  // stays at its first value, 3, and no map is loaded. The second press must still be able to undo
  // that state.
  red->jugador = nullptr;
  red->AsignarEscenaSeleccionada("hangar");
  red->CambiarEscena();
  m.run(360);
  EXPECT_TRUE(red->cargandoPartida);
  EXPECT_TRUE(visible("temporizador"));
  EXPECT_EQ(texto("temporizador/segundos"), "3");
  EXPECT_EQ(m.world.activeSceneName(), "salaEspera");
  red->CambiarEscena();
  EXPECT_FALSE(red->cargandoPartida);
  EXPECT_FALSE(visible("temporizador"));
}

// Leaving in the middle of the count, then hosting again: the new room takes a map and mode of
// its own, not the ones the abandoned countdown had locked.
TEST_F(SalaEspera, LeavingDuringTheCountdownUnlocksTheNextRoom) {
  red->AsignarEscenaSeleccionada("BattleRoyale");
  red->CambiarEscena();
  m.run(80);
  ASSERT_TRUE(red->cargandoPartida);
  // Disconnecting has to clear cargandoPartida itself, since the countdown never gets to its end.
  // If the flag stayed set, the next room would ignore every choice of map.
  red->Desconectar();
  ASSERT_TRUE(m.runUntil([&] { return m.world.activeSceneName() == "menu"; }, 3));
  EXPECT_FALSE(red->cargandoPartida);

  red->StartHostGameAlone();
  // Checked before the world runs again: hosting clears the old selection at once, not when the
  // room's scene arrives.
  EXPECT_EQ(red->escenaSeleccionada, "");
  ASSERT_TRUE(m.runUntil([&] { return m.world.activeSceneName() == "salaEspera" && red->jugador; }, 3));
  EXPECT_NE(partida->modoJuego, modosJuego::BattleRoyale);
  EXPECT_TRUE(usables());
  red->AsignarEscenaSeleccionada("hangar");
  // The choice is accepted only because the flag was cleared; during a count it would have been
  // ignored.
  EXPECT_EQ(red->escenaSeleccionada, "hangar");
}

// A connection error schedules its popup and the clearing of the local player a second later;
// a room joined within that second keeps its player and shows no stale popup.
TEST(ErrorDeConexion, ARoomJoinedBeforeTheAlertKeepsItsPlayer) {
  MundoMenu m;
  auto* red = m.world.findObjectOfType<AdministradorRed>(true);
  red->OnClientDisconnect(net::NetError::Timeout);
  // Few enough steps to stay inside the second before the alert, so the new room is opened while
  // the alert is still pending.
  m.run(10);
  red->StartHostGameAlone();
  ASSERT_TRUE(m.runUntil([&] { return m.world.activeSceneName() == "salaEspera" && red->jugador; }, 3));
  // Runs past the time when the alert was due. If the pending work were still alive, it would
  // clear the new room's player and show the popup here.
  m.run(120);
  EXPECT_TRUE(red->jugador);
  EXPECT_EQ(m.count("popup: alert"), 0);

  // Without a new room the alert comes, once, telling its cause.
  MundoMenu solo;
  auto* otra = solo.world.findObjectOfType<AdministradorRed>(true);
  otra->OnClientDisconnect(net::NetError::Timeout);
  solo.run(90);
  EXPECT_EQ(solo.count("popup: alert"), 1);
}

// The "alert" popup names what went wrong: each way a connection ends has its own text.
TEST(ErrorDeConexion, TheAlertTellsTheCause) {
  // The same error can mean different things: a Timeout while joining says that nobody answered,
  // and after joining it says that the connection was lost. The first column chooses between the
  // two by calling OnClientConnect before the error.
  const struct {
    bool conectado;
    net::NetError error;
    const char* texto;
  } casos[] = {{false, net::NetError::ConnectFailed, AdministradorRed::kAlertaNadie},
               {false, net::NetError::HandshakeTimeout, AdministradorRed::kAlertaNadie},
               {false, net::NetError::Timeout, AdministradorRed::kAlertaNadie},
               {true, net::NetError::Timeout, AdministradorRed::kAlertaPerdido},
               {true, net::NetError::ProtocolError, AdministradorRed::kAlertaPerdido},
               {true, net::NetError::None, AdministradorRed::kAlertaCerrada},
               {false, net::NetError::Refused, AdministradorRed::kAlertaRechazada},
               {true, net::NetError::ServerFull, AdministradorRed::kAlertaRechazada},
               {false, net::NetError::VersionMismatch, AdministradorRed::kAlertaVersion}};
  MundoMenu m;
  auto* red = m.world.findObjectOfType<AdministradorRed>(true);
  Text& mensaje = *m.at("Canvas - MasterCanvas/Popups/alert/Mensaje")->getComponent<Text>();
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(net::errorName(c.error)) + (c.conectado ? " after joining" : " while joining"));
    if (c.conectado) red->OnClientConnect();
    red->OnClientDisconnect(c.error);
    // The text is written only when the delayed alert appears, about a second after the
    // disconnection, so the test waits past that before reading it.
    m.run(70);
    EXPECT_EQ(mensaje.text, c.texto);
  }
}

TEST(ErrorDeConexion, HostingWithoutANetworkSaysThereIsNone) {
  // Loopback is the only address this world has, which counts as having no network. StartHostGame
  // refuses it with an alert, and two steps are enough because this alert does not wait the second
  // that a disconnection's does.
  MundoMenu m(1, {{"ip", "127.0.0.1"}});
  m.world.findObjectOfType<AdministradorRed>(true)->StartHostGame();
  m.run(2);
  EXPECT_EQ(m.count("popup: alert"), 1);
  EXPECT_EQ(m.at("Canvas - MasterCanvas/Popups/alert/Mensaje")->getComponent<Text>()->text,
            AdministradorRed::kAlertaSinRed);
}

TEST_F(SalaEspera, ActivarCanvasShowsOneControlCanvasByName) {
  struct Caso {
    std::optional<std::string_view> nombre;
    bool pie, carro, helicoptero;
  };
  // The rows share one state and run in order. No name selects the canvas for a player on foot,
  // "Carro" and "Helicoptero" select their own, and an unknown name such as "Tanque" changes
  // nothing, so the helicopter canvas stays from the row before.
  const Caso casos[] = {{std::nullopt, true, false, false},
                        {"Carro", false, true, false},
                        {"Helicoptero", false, false, true},
                        {"Tanque", false, false, true},  // unchanged from the row before
                        {"", false, false, true},
                        {std::nullopt, true, false, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.nombre.value_or("null")));
    red->ActivarCanvas(c.nombre);
    EXPECT_EQ(red->Canvas->activeSelf(), c.pie);
    EXPECT_EQ(red->CanvasCarro->activeSelf(), c.carro);
    EXPECT_EQ(red->CanvasHelicoptero->activeSelf(), c.helicoptero);
  }
}

TEST_F(SalaEspera, TheMatchEndsOncePerMatchWithItsResult) {
  // Ending the match here sets finJuego but shows no result. Loading a map must clear the flag
  // again, or the real end of that match would be taken for a repeated one.
  partida->finPartida(true);  // in the waiting room: state only
  EXPECT_TRUE(red->finJuego);
  EXPECT_EQ(m.count("popup: ganaste"), 0);

  m.world.loadScene("hangar");
  m.run(2);
  EXPECT_FALSE(red->finJuego);  // a new map, a new match
  m.run(400);
  // The menu canvas has to be hidden first, so that the check below shows that finPartida turns it
  // back on for the result popup.
  ASSERT_FALSE(red->MasterCanvas->activeSelf());  // hidden 5 s into the map
  // The first result stands: the second call, with the opposite one, adds no popup and does not
  // replace "perdiste".
  partida->finPartida(false);
  partida->finPartida(true);
  EXPECT_TRUE(red->finJuego);
  EXPECT_TRUE(red->MasterCanvas->activeSelf());
  EXPECT_EQ(m.count("popup: perdiste"), 1);
  EXPECT_EQ(m.count("popup: ganaste"), 0);
}

TEST_F(SalaEspera, AMapLoadLogsTheModeAndHidesTheMenuAfterFiveSeconds) {
  // Index 3 is SnipersOnly, the name expected in the log once the map loads.
  desplegable("DropdownModoJuego").setValue(3);
  m.world.loadScene("fabrica");
  m.run(2);
  EXPECT_EQ(m.count("] SnipersOnly"), 1);
  EXPECT_TRUE(red->MasterCanvas->activeSelf());
  // The menu's own camera goes off as soon as the map is loaded, while its canvas stays until the
  // five seconds are over.
  EXPECT_FALSE(red->camaraPrincipal->activeSelf());
  EXPECT_TRUE(m.runUntil([&] { return !red->MasterCanvas->activeSelf(); }, 5.2));
  EXPECT_GT(m.world.time().time, 4.9);
}

TEST_F(SalaEspera, ThePlayersQueueForTheSpectatorViewSkipsTheLocalPlayer) {
  // The queue is built from the objects tagged "jugador", so plain objects with that tag are
  // enough to stand for other players.
  for (const char* n : {"otro1", "otro2"}) m.world.createGameObject(n)->setTag("jugador");
  red->asignarJugadoresExceptoDuenio();
  ASSERT_EQ(red->jugadoresExceptoDuenio.size(), 2u);
  EXPECT_EQ(m.count("] otro1"), 1);
  red->asignarJugadoresExceptoDuenio();  // appends, never empties first
  EXPECT_EQ(red->jugadoresExceptoDuenio.size(), 4u);
}

TEST(CalidadMinima, MapsLoadWithoutLightsOrScreenEffects) {
  // Level 1 is the control: there each map must have lights and effects, which shows that finding
  // none at level 0 comes from the setting and not from maps that have none.
  for (int nivel : {0, 1}) {
    MundoMenu m(1, {{"quality", std::to_string(nivel)}});
    for (const char* mapa : {"hangar", "BattleRoyale", "fabrica"}) {
      SCOPED_TRACE(std::string(mapa) + " at quality " + std::to_string(nivel));
      // The three maps load one after another in the same world, so at level 0 nothing may be left
      // over from the map before either.
      m.world.loadScene(mapa);
      m.run(2);
      const bool sinLuces = m.world.findObjectsOfType<Light>(true).empty();
      const bool sinEfectos = m.world.findObjectsOfType<PostProcessVolume>(true).empty();
      EXPECT_EQ(sinLuces, nivel == 0);
      EXPECT_EQ(sinEfectos, nivel == 0);
    }
  }
}

// Other players' copies with their view cameras off, as the per-peer set-up leaves them.
class Espectador : public SalaEspera {
protected:
  // Builds only what the spectator view looks up by name: "cuerpo", the body that is hidden, and
  // "root/camara", the camera that is switched on. The object must survive scene loads because the
  // tests create the players before they load the map.
  GameObject* otro(const char* nombre) {
    GameObject* go = m.world.createGameObject(nombre);
    go->setTag("jugador");
    m.world.createGameObject("cuerpo", &go->transform());
    GameObject* root = m.world.createGameObject("root", &go->transform());
    GameObject* camara = m.world.createGameObject("camara", &root->transform());
    camara->addComponent<Camera>()->setEnabled(false);
    m.world.dontDestroyOnLoad(*go);
    return go;
  }
  // The touch needs a step of its own after it begins, so that the game sees it start. The step
  // after its end releases finger 5, and the next call then counts as a new touch.
  void tocar() {
    Input& input = m.world.service<Input>();
    input.touchBegan(5, {10, 10});
    m.run(1);
    input.touchEnded(5, {10, 10});
    m.run(1);
  }
  static bool mirando(GameObject* go) {
    return go->transform().find("root/camara")->gameObject().getComponent<Camera>()->enabled();
  }
  static bool cuerpoVisible(GameObject* go) { return go->transform().find("cuerpo")->gameObject().activeSelf(); }
};

TEST_F(Espectador, AfterABattleRoyaleDeathEachTouchWatchesTheNextPlayer) {
  GameObject* a = otro("a");
  GameObject* b = otro("b");
  partida->modoJuego = modosJuego::BattleRoyale;
  m.world.loadScene("BattleRoyale");
  m.run(2);
  tocar();  // still playing: nothing
  EXPECT_FALSE(mirando(a) || mirando(b));
  partida->finPartida(false);
  // The queue must be filled before the touches, since each of them takes the next player from it.
  red->asignarJugadoresExceptoDuenio();
  // The order a, b, a, b shows that a watched player goes back to the end of the queue. Moving on
  // also switches off the camera of the player watched before, so only one of the two is on at a
  // time.
  for (GameObject* esperado : {a, b, a, b}) {
    tocar();
    EXPECT_EQ(red->jugadorAnterior.get(), esperado);
    EXPECT_TRUE(mirando(esperado));
    EXPECT_FALSE(mirando(esperado == a ? b : a));
    EXPECT_FALSE(cuerpoVisible(esperado));
  }
  // The last one watched was b, so a would be next. Two touches must end on b again, with the
  // destroyed player neither watched nor blocking the turn.
  m.world.destroyImmediate(a);  // a player who leaves drops out of the turn
  tocar();
  tocar();
  EXPECT_EQ(red->jugadorAnterior.get(), b);
}

TEST_F(Espectador, InOtherModesTouchesAfterTheEndDoNothing) {
  GameObject* a = otro("a");
  m.world.loadScene("hangar");
  m.run(2);
  partida->finPartida(false);
  // The match is over and the queue is filled, just as in the battle-royale test, so only the mode
  // can be what keeps the touch from switching the view.
  red->asignarJugadoresExceptoDuenio();
  tocar();
  EXPECT_FALSE(mirando(a));
  EXPECT_FALSE(red->jugadorAnterior);
}

}  // namespace
}  // namespace rf
