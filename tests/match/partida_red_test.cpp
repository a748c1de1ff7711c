// A match across peers: a host and clients as worlds in one process over ENet on loopback go
// from the menu through the waiting room and the countdown into the map with the host's mode;
// joins during the countdown or the match are refused; the host leaving sends everyone home.
#include "match/AdministradorRed.hpp"
#include "match/ControladorPartidaGlobal.hpp"
#include "match/SincronizarDatosPartida.hpp"
#include "mundo_juego.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_service.hpp"
#include "ui/MapMarker.hpp"
#include "ui/MinimapController.hpp"

#include <set>

namespace rf {
namespace {

using prueba::MundoMenu;
using prueba::Pares;

// The trailing slash lets a child's path be appended directly, giving a full path for at() and
// clic().
const std::string kSala = "Canvas - MasterCanvas/View - salaEspera/";

// Each test's host has an address of its own, so tests may run side by side.
class PartidaRed : public testing::Test {
protected:
  MundoMenu& nuevo(const std::string& ip) { return pares.nuevo(ip); }
  template <class F>
  bool hasta(F&& cond) {
    // Pares steps every world in turn until the condition holds, and returns false after 3000
    // frames or 30 seconds of real time. Callers must therefore check the result.
    return pares.hasta(std::forward<F>(cond));
  }
  // The pointer is dereferenced unchecked, so the world must already hold an AdministradorRed, as
  // one with the menu loaded does.
  static AdministradorRed& red(MundoMenu& m) { return *m.world.findObjectOfType<AdministradorRed>(true); }
  static ControladorPartidaGlobal& partida(MundoMenu& m) {
    return *m.world.findObjectOfType<ControladorPartidaGlobal>(true);
  }
  static bool en(MundoMenu& m, const std::string& escena) { return m.world.activeSceneName() == escena; }
  // Both halves matter: the waiting room is the active scene and the player object is assigned,
  // because the tests go on to use red(m).jugador.
  static bool listo(MundoMenu& m) { return en(m, "salaEspera") && red(m).jugador; }
  // Reads the label whether or not the popup has been shown, so callers first wait for the "popup:
  // alert" log line.
  static std::string alerta(MundoMenu& m) {
    return m.at("Canvas - MasterCanvas/Popups/alert/Mensaje")->getComponent<Text>()->text;
  }
  // A fatal assertion in here returns from this helper only; the calling test goes on to its next
  // statement.
  static void clic(MundoMenu& m, const std::string& ruta) {
    GameObject* go = m.at(ruta);
    ASSERT_NE(go, nullptr) << ruta;
    std::string why;
    ASSERT_TRUE(m.world.service<UiService>().click(*go, why)) << ruta << ": " << why;
  }
  // Net ids can be compared between worlds, whereas each world has GameObject pointers of its own.
  // Tagged objects without a NetworkIdentity are left out.
  static std::set<std::uint32_t> jugadores(MundoMenu& m) {
    std::set<std::uint32_t> ids;
    for (GameObject* go : m.world.findGameObjectsWithTag("jugador"))
      if (auto* id = go->getComponent<NetworkIdentity>()) ids.insert(id->netId());
    return ids;
  }
  // A host at `ip` and `clientes` clients in its waiting room.
  void salaConClientes(const std::string& ip, int clientes) {
    // The first world created is the host, so it is mundos[0] and peer 1. The reference stays
    // valid as more worlds are added, since the vector holds pointers to them.
    MundoMenu& host = nuevo(ip);
    red(host).StartHostGame();
    // The host must be up before anyone joins, or the clients would have nothing to connect to.
    ASSERT_TRUE(hasta([&] { return listo(host); }));
    for (int i = 0; i < clientes; ++i) {
      MundoMenu& c = nuevo(ip);
      red(c).JoinGame(ip);
    }
    // Waits for the slowest view of the room. With 2 clients there are 3 worlds, and each must
    // show 3 distinct ids, so that the first to join has also seen the last.
    ASSERT_TRUE(hasta([&] {
      return pares.todos([&](MundoMenu& m) { return listo(m) && jugadores(m).size() == mundos.size(); });
    }));
  }

  Pares pares;
  // Declared after pares because members are initialised in order of declaration and this one
  // refers into it.
  std::vector<std::unique_ptr<MundoMenu>>& mundos = pares.mundos;
};

TEST_F(PartidaRed, EveryPeerGoesFromTheWaitingRoomIntoTheMapWithTheHostsMode) {
  salaConClientes("127.0.0.201", 2);
  MundoMenu& host = *mundos[0];
  EXPECT_EQ(red(host).networkPort, 7978);  // 201 + 7777
  // Starts at 1 to skip the host, which shows no "conectado" popup, as the check after the loop
  // confirms.
  for (std::size_t i = 1; i < mundos.size(); ++i) {
    EXPECT_EQ(mundos[i]->count("popup: conectado"), 1);
    EXPECT_EQ(red(*mundos[i]).networkPort, 7978);
  }
  EXPECT_EQ(host.count("popup: conectado"), 0);

  // Each device's own drop-down shows another mode; the host's wins.
  mundos[1]->at(kSala + "DropdownModoJuego")->getComponent<Dropdown>()->setValue(1);
  mundos[2]->at(kSala + "DropdownModoJuego")->getComponent<Dropdown>()->setValue(3);
  // Index 2 is what each world must end up with as KingOfTheHill. The clients' own 1 and 3 would
  // show through as other modes if a peer read its own drop-down.
  host.at(kSala + "DropdownModoJuego")->getComponent<Dropdown>()->setValue(2);
  // Collects the player objects of every world before the map loads: 3 worlds with 3 players each
  // make 9 pointers, examined again at the end.
  std::vector<GameObject*> enSala;
  for (auto& m : mundos)
    for (GameObject* go : m->world.findGameObjectsWithTag("jugador")) enSala.push_back(go);

  clic(host, kSala + "lista/mapas/fabrica");
  clic(host, kSala + "Button - iniciarPartida");
  // Only the host's buttons were clicked, so the clients can reach the map only through the
  // network.
  ASSERT_TRUE(hasta([&] { return pares.todos([](MundoMenu& m) { return en(m, "fabrica"); }); }));
  const std::set<std::uint32_t> ids = jugadores(host);
  EXPECT_EQ(ids.size(), 3u);
  for (auto& m : mundos) {
    SCOPED_TRACE(m->world.peer());
    EXPECT_EQ(partida(*m).modoJuego, modosJuego::KingOfTheHill);
    EXPECT_EQ(m->count("] KingOfTheHill"), 1);
    EXPECT_EQ(jugadores(*m), ids);  // the same player objects everywhere
  }
  EXPECT_EQ(mundos[1]->count("recivi modo juego desde servidor:  -2"), 1);
  EXPECT_EQ(host.count("recivi modo juego desde servidor"), 0);
  std::size_t vivos = 0;
  // Equal ids alone would not rule out objects rebuilt under the same id, so the very pointers
  // from the waiting room must still be live and tagged. Each true result adds one to the count.
  for (GameObject* go : enSala) vivos += go && !go->destroyed() && go->compareTag("jugador");
  EXPECT_EQ(vivos, enSala.size());  // created in the waiting room, never again
}

TEST_F(PartidaRed, OnlyTheHostSetsTheModeAndOnlyToAMode) {
  salaConClientes("127.0.0.207", 2);
  MundoMenu& host = *mundos[0];
  MundoMenu& c1 = *mundos[1];
  MundoMenu& c2 = *mundos[2];
  // A client tries to set everyone's mode through its own player object.
  partida(c1).modoJuego = modosJuego::SnipersOnly;
  red(c1).jugador->getComponent<SincronizarDatosPartida>()->EnviarModoJuegoClientes();
  // This log line proves that the client's message arrived and was turned down. Checking c2 before
  // then could pass merely because nothing had been delivered yet.
  ASSERT_TRUE(hasta([&] { return host.count("mode from a client's player object ignored") == 1; }));
  // Half a second of game time, in which a mode wrongly passed on by the host would reach c2.
  pares.correr(30);
  EXPECT_EQ(partida(c2).modoJuego, modosJuego::Deathmatch);
  EXPECT_EQ(c2.count("RpcRecivido"), 0);

  // A number that is no mode, as a damaged or hostile server might send, changes nothing.
  red(c2).jugador->getComponent<SincronizarDatosPartida>()->RpcEnviarModoJuegoAClientes(7);
  // The handler was called directly on c2's own object, so its effect can be checked with no
  // frames stepped.
  EXPECT_EQ(partida(c2).modoJuego, modosJuego::Deathmatch);
  EXPECT_TRUE(c2.log->contains("mode 7 from the server is no game mode"));
}

TEST_F(PartidaRed, EachPeerSeesItsOwnViewAndTheOthersBodies) {
  salaConClientes("127.0.0.202", 1);
  for (auto& m : mundos) {
    SCOPED_TRACE(m->world.peer());
    for (GameObject* go : m->world.findGameObjectsWithTag("jugador")) {
      // Each comparison below covers both cases. For the peer's own player the body is hidden, the
      // camera is on and there is no MapMarker; for the other player all three are reversed. With
      // one client, every world has one of each.
      const bool propio = go->getComponent<NetworkIdentity>()->isLocalPlayer();
      EXPECT_EQ(propio, go == red(*m).jugador.get());
      EXPECT_EQ(go->transform().find("cuerpo")->gameObject().activeSelf(), !propio);
      EXPECT_EQ(go->transform().find("root/camara")->gameObject().getComponent<Camera>()->enabled(), propio);
      EXPECT_EQ(go->getComponent<MapMarker>() != nullptr, !propio);
    }
    auto* minimapa = m->world.findObjectOfType<MinimapController>(true);
    ASSERT_NE(minimapa, nullptr);
    EXPECT_EQ(minimapa->player(), red(*m).jugador.get());
    // The minimap takes its position from the player but its rotation from the "root" child, so
    // the two are checked separately.
    EXPECT_EQ(minimapa->rotationSource(), &red(*m).jugador->transform().find("root")->gameObject());
    EXPECT_EQ(red(*m).CamaraJugador.get(),
              red(*m).jugador->transform().find("root/camara")->gameObject().getComponent<Camera>());
    EXPECT_EQ(red(*m).CamaraArma.get(),
              red(*m).jugador->transform().find("root/camara/camaraArma")->gameObject().getComponent<Camera>());
  }
}

TEST_F(PartidaRed, AJoinDuringTheCountdownIsRefusedButTheHostsOwnNeverIs) {
  salaConClientes("127.0.0.203", 0);
  MundoMenu& host = *mundos[0];
  red(host).AsignarEscenaSeleccionada("hangar");
  red(host).CambiarEscena();
  // The refusal under test depends on the countdown still running, so this makes sure the match is
  // loading before anyone connects.
  ASSERT_TRUE(red(host).cargandoPartida);
  red(host).OnServerConnect(NetworkConnection{0});  // the host's own client
  EXPECT_EQ(host.count("usuario desconectado"), 0);

  MundoMenu& tarde = nuevo("127.0.0.203");
  red(tarde).JoinGame("127.0.0.203");
  // Two waits because the two ends learn of it separately: first the host logs the disconnection,
  // then the newcomer gets its alert.
  ASSERT_TRUE(hasta([&] { return host.count("usuario desconectado") == 1; }));
  ASSERT_TRUE(hasta([&] { return tarde.count("popup: alert") == 1; }));
  EXPECT_EQ(alerta(tarde), AdministradorRed::kAlertaRechazada);
  EXPECT_TRUE(tarde.log->contains("ClientDisconnected due to error: "));
  EXPECT_TRUE(en(tarde, "menu"));
  EXPECT_FALSE(red(tarde).jugador);
  // The refused join must not cancel the countdown: the host still reaches the map, with its own
  // player as the only one.
  ASSERT_TRUE(hasta([&] { return en(host, "hangar"); }));
  EXPECT_EQ(jugadores(host).size(), 1u);
}

TEST_F(PartidaRed, AJoinDuringTheMatchIsDroppedByTheNewcomerItself) {
  salaConClientes("127.0.0.204", 1);
  MundoMenu& host = *mundos[0];
  red(host).AsignarEscenaSeleccionada("hangar");
  red(host).CambiarEscena();
  // The newcomer is created only once both peers are in the map, which sets this case apart from a
  // join during the countdown.
  ASSERT_TRUE(hasta([&] { return en(host, "hangar") && en(*mundos[1], "hangar"); }));

  MundoMenu& tarde = nuevo("127.0.0.204");
  red(tarde).JoinGame("127.0.0.204");
  ASSERT_TRUE(hasta([&] { return tarde.count("popup: alert") == 1; }));
  EXPECT_TRUE(en(tarde, "menu"));
  EXPECT_TRUE(tarde.log->contains("scene loaded: hangar"));  // it got as far as the map
  // Waits instead of checking at once, since the newcomer's player object may outlast its
  // departure by some frames. Both remaining peers must come back to 2 players.
  EXPECT_TRUE(hasta([&] { return jugadores(host).size() == 2 && jugadores(*mundos[1]).size() == 2; }));
  EXPECT_TRUE(en(*mundos[1], "hangar"));
}

TEST_F(PartidaRed, WhenTheHostLeavesEveryClientGoesBackToTheMenu) {
  salaConClientes("127.0.0.205", 2);
  MundoMenu& host = *mundos[0];
  red(host).AsignarEscenaSeleccionada("hangar");
  red(host).CambiarEscena();
  ASSERT_TRUE(hasta([&] { return pares.todos([](MundoMenu& m) { return en(m, "hangar"); }); }));
  red(host).Desconectar();
  ASSERT_TRUE(hasta([&] {
    // Exactly one alert per client is required; a client that showed two would keep this false
    // until the wait runs out.
    for (std::size_t i = 1; i < mundos.size(); ++i)
      if (mundos[i]->count("popup: alert") != 1) return false;
    return true;
  }));
  for (std::size_t i = 1; i < mundos.size(); ++i) EXPECT_EQ(alerta(*mundos[i]), AdministradorRed::kAlertaCerrada);
  // Includes the host, which must also end in the menu, with no player objects left and its main
  // view showing again.
  for (auto& m : mundos) {
    SCOPED_TRACE(m->world.peer());
    EXPECT_TRUE(en(*m, "menu"));
    EXPECT_TRUE(jugadores(*m).empty());
    EXPECT_TRUE(red(*m).MasterCanvas->activeSelf());
    EXPECT_TRUE(m->at("Canvas - MasterCanvas/View - menuPrincipal")->activeSelf());
  }
  EXPECT_EQ(host.count("popup: alert"), 0);  // leaving on purpose is no error
}

// A second host on an address already taken tells the player so.
TEST_F(PartidaRed, HostingOnAnAddressInUseSaysSo) {
  salaConClientes("127.0.0.208", 0);
  // By the sum in the first test, both hosts would use port 208 + 7777 = 7985 on the same address,
  // so the second cannot open it.
  MundoMenu& segundo = nuevo("127.0.0.208");
  red(segundo).StartHostGame();
  ASSERT_TRUE(hasta([&] { return segundo.count("popup: alert") == 1; }));
  EXPECT_EQ(alerta(segundo), AdministradorRed::kAlertaEnUso);
  EXPECT_FALSE(red(segundo).jugador);
}

}  // namespace
}  // namespace rf
