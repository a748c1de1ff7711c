// LAN discovery and the waiting room's list, with peers as worlds of this process on loopback:
// hosts are heard in the search view, one button each, gone about 6 s after their host stops;
// reopening the view starts afresh; a mapped IPv6 sender is keyed by its IPv4 address; a button
// joins its host; the lobby list and count follow players on every peer.
#include "match/AdministradorRed.hpp"
#include "match/BotonPartidaEncontrada.hpp"
#include "match/NetworkDiscoveryBroadcast.hpp"
#include "match/puertoPartida.hpp"
#include "mundo_juego.hpp"
#include "platform/console/console.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_service.hpp"
#include "platform/ui/ui_views.hpp"

#include <thread>

namespace rf {
namespace {

using prueba::MundoMenu;
using prueba::Pares;

const std::string kBusqueda = "Canvas - MasterCanvas/View - BuscandoPartida/";
const std::string kSala = "Canvas - MasterCanvas/View - salaEspera/";

class Descubrimiento : public testing::Test {
protected:
  static AdministradorRed& red(MundoMenu& m) { return *m.world.findObjectOfType<AdministradorRed>(true); }
  static NetworkDiscoveryBroadcast& discovery(MundoMenu& m) {
    return *m.world.findObjectOfType<NetworkDiscoveryBroadcast>(true);
  }
  // A device whose discovery uses this test's own port (other tests broadcast on loopback too).
  MundoMenu& nuevo(const std::string& ip) {
    MundoMenu& m = pares.nuevo(ip);
    discovery(m).broadcastPort = puerto_;
    return m;
  }
  // The hosts heard, by address, in the list's order.
  static std::vector<std::string> botones(MundoMenu& m) {
    std::vector<std::string> ips;
    for (const Ref<GameObject>& b : red(m).listaPartidasEncontradas)
      if (b) ips.push_back(b->getComponent<BotonPartidaEncontrada>()->ip());
    return ips;
  }
  static int contenidos(MundoMenu& m) {
    return m.at(kBusqueda + "ListaPartidas/contenedorPartidasEncontradas")->transform().childCount();
  }
  // Steps every world with a moment for the sockets, until `cond` or `segundos` of world time.
  template <class F>
  bool hasta(F&& cond, double segundos = 20) {
    const double fin = pares[0].world.time().unscaledTime + segundos;
    while (!cond()) {
      if (pares[0].world.time().unscaledTime > fin) return false;
      pares.correr(1);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }
  double ahora() { return pares[0].world.time().unscaledTime; }
  static std::string texto(MundoMenu& m, const std::string& ruta) { return m.at(ruta)->getComponent<Text>()->text; }
  static std::vector<std::string> lobby(MundoMenu& m) {
    std::vector<std::string> v{texto(m, kSala + "cantidadJugadoresEncontrados")};
    for (Transform* t : m.at(kSala + "listaJugadores/contenedorJugadores")->transform().children())
      v.push_back(t->gameObject().name());
    return v;
  }

  void TearDown() override {
    if (!HasFailure()) return;
    for (auto& m : pares.mundos)
      for (auto& l : m->log->lines) std::printf("%s\n", l.c_str());
  }

  Pares pares;
  std::uint16_t puerto_ = static_cast<std::uint16_t>(40000 + ::getpid() % 20000);
};

TEST_F(Descubrimiento, TwoHostsGiveTwoButtonsEachGoneAboutSixSecondsAfterItsHostStops) {
  MundoMenu& buscador = nuevo("127.0.0.110");
  MundoMenu& a = nuevo("127.0.0.111");
  MundoMenu& b = nuevo("127.0.0.112");
  red(a).StartHostGame();
  red(b).StartHostGame();
  red(buscador).Unirme();
  EXPECT_EQ(buscador.count("buscarPartidaactivado"), 1);
  ASSERT_TRUE(hasta([&] { return botones(buscador).size() == 2; }));
  hasta([] { return false; }, 3);  // more broadcasts refresh, they add nothing
  auto ips = botones(buscador);
  std::sort(ips.begin(), ips.end());
  EXPECT_EQ(ips, (std::vector<std::string>{"127.0.0.111", "127.0.0.112"}));
  EXPECT_EQ(contenidos(buscador), 2);
  EXPECT_EQ(buscador.count("127.0.0.111--Refriega"), 1);

  red(a).Desconectar();
  const double parada = ahora();
  ASSERT_TRUE(hasta([&] { return botones(buscador).size() == 1; }, 10));
  const double vida = ahora() - parada;
  EXPECT_GE(vida, 4.9);
  EXPECT_LE(vida, 7.1);
  EXPECT_EQ(botones(buscador), std::vector<std::string>{"127.0.0.112"});
  hasta([] { return false; }, 8);
  EXPECT_EQ(botones(buscador), std::vector<std::string>{"127.0.0.112"});  // its host still broadcasts

  red(b).Desconectar();
  ASSERT_TRUE(hasta([&] { return botones(buscador).empty(); }, 10));
  pares.correr(2);
  EXPECT_EQ(contenidos(buscador), 0);
}

TEST_F(Descubrimiento, ReopeningTheSearchViewEmptiesTheListAndListensAgain) {
  MundoMenu& buscador = nuevo("127.0.0.113");
  MundoMenu& host = nuevo("127.0.0.114");
  // The menu setting its views up was the container's first enabling and disabling: skipped.
  EXPECT_FALSE(discovery(buscador).running());
  EXPECT_EQ(buscador.count("buscarPartidaactivado"), 0);
  red(host).StartHostGame();
  red(buscador).Unirme();
  ASSERT_TRUE(hasta([&] { return botones(buscador).size() == 1; }));

  buscador.world.service<UiViews>().raiseEvent("cambiarAMenuPrincipal");  // "Volver"
  EXPECT_FALSE(discovery(buscador).running());
  red(buscador).Unirme();
  EXPECT_TRUE(botones(buscador).empty());
  EXPECT_TRUE(discovery(buscador).isClient());
  EXPECT_EQ(buscador.count("buscarPartidaactivado"), 2);
  ASSERT_TRUE(hasta([&] { return botones(buscador).size() == 1; }));
  pares.correr(2);
  EXPECT_EQ(contenidos(buscador), 1);
}

TEST_F(Descubrimiento, AMappedSenderIsKeyedByItsIPv4AndItsButtonJoinsThatHost) {
  MundoMenu& buscador = nuevo("127.0.0.115");
  red(buscador).Unirme();
  discovery(buscador).OnReceivedBroadcast("::ffff:10.0.0.7", "sala de Ana");
  discovery(buscador).OnReceivedBroadcast("::ffff:10.0.0.7", "sala de Ana");
  ASSERT_EQ(botones(buscador), std::vector<std::string>{"10.0.0.7"});
  EXPECT_EQ(PuertoPartida(botones(buscador)[0]), 7784);  // what a touch would join
  EXPECT_TRUE(buscador.world.service<Console>().execute("matches"));
  EXPECT_EQ(buscador.count("match: 10.0.0.7 sala de Ana"), 1);
  discovery(buscador).OnReceivedBroadcast("fe80::1", "no IPv4");  // nothing to join
  EXPECT_EQ(botones(buscador).size(), 1u);

  // A real host: its button joins it, with the connecting panel shown until the room opens.
  MundoMenu& host = nuevo("127.0.0.116");
  red(host).StartHostGame();
  ASSERT_TRUE(hasta([&] { return botones(buscador).size() == 2 && red(host).jugador; }));
  GameObject* boton = red(buscador).listaPartidasEncontradas[1].get();
  std::string why;
  ASSERT_TRUE(buscador.world.service<UiService>().click(*boton, why)) << why;
  EXPECT_TRUE(buscador.at(kBusqueda + "PanelEstableciendoConexion")->activeSelf());
  EXPECT_EQ(red(buscador).networkAddress, "127.0.0.116");
  EXPECT_EQ(red(buscador).networkPort, 7777 + 116);
  ASSERT_TRUE(hasta([&] { return buscador.world.activeSceneName() == "salaEspera" && red(buscador).jugador; }));
  // The joined device shows the waiting room with the host listed, and listens no more.
  ASSERT_TRUE(hasta([&] { return lobby(buscador).size() == 2; }));
  EXPECT_TRUE(buscador.at("Canvas - MasterCanvas/View - salaEspera")->activeInHierarchy());
  EXPECT_FALSE(discovery(buscador).running());
  EXPECT_EQ(lobby(buscador)[0], "1");
}

TEST_F(Descubrimiento, TheLobbyListsTheOtherPlayersOnEveryPeerAsTheyJoinAndLeave) {
  const std::string ip = "127.0.0.117";
  MundoMenu& host = nuevo(ip);
  red(host).StartHostGame();
  ASSERT_TRUE(hasta([&] { return red(host).jugador.get() != nullptr; }));
  EXPECT_EQ(lobby(host), std::vector<std::string>{"0"});
  MundoMenu& c1 = nuevo(ip);
  red(c1).JoinGame(ip);
  ASSERT_TRUE(hasta([&] { return lobby(host).size() == 2 && lobby(c1).size() == 2; }));
  MundoMenu& c2 = nuevo(ip);
  red(c2).JoinGame(ip);
  ASSERT_TRUE(hasta([&] { return pares.todos([&](MundoMenu& m) { return lobby(m).size() == 3; }); }));
  for (auto* m : {&host, &c1, &c2}) EXPECT_EQ(lobby(*m)[0], "2");
  // Each peer lists the others, not itself.
  for (auto* m : {&host, &c1, &c2}) {
    const std::string propio = "jugador" + std::to_string(red(*m).jugador->getComponent<NetworkIdentity>()->netId());
    const std::vector<std::string> l = lobby(*m);
    EXPECT_EQ(std::count(l.begin(), l.end(), propio), 0);
  }

  red(c2).Desconectar();
  ASSERT_TRUE(hasta([&] { return lobby(host).size() == 2 && lobby(c1).size() == 2; }));
  EXPECT_EQ(lobby(host)[0], "1");
  EXPECT_EQ(lobby(c1)[0], "1");
  EXPECT_TRUE(host.world.service<Console>().execute("lobby"));
  EXPECT_EQ(host.count("lobby: count=1"), 1);
  EXPECT_EQ(host.count("lobby: player=jugador"), 1);
}

TEST_F(Descubrimiento, TheFieldShowsTheOwnAddressAndATypedOneJoinsItsHost) {
  MundoMenu& host = nuevo("127.0.0.118");
  MundoMenu& buscador = nuevo("127.0.0.119");
  red(host).StartHostGame();
  red(buscador).Unirme();
  pares.correr(2);
  InputField& campo = *buscador.at(kBusqueda + "DireccionIp")->getComponent<InputField>();
  EXPECT_EQ(campo.text(), "127.0.0.119");  // to tell a friend where to join
  UiService& ui = buscador.world.service<UiService>();
  ASSERT_TRUE(campo.focus());
  for (int i = 0; i < 3; ++i) ui.pressKey("Backspace");
  EXPECT_EQ(campo.text(), "127.0.0.");
  ui.typeText("118 ");
  EXPECT_EQ(campo.text(), "127.0.0.118");
  ASSERT_TRUE(hasta([&] { return red(host).jugador.get() != nullptr; }));
  ui.pressKey("Return");
  EXPECT_TRUE(buscador.at(kBusqueda + "PanelEstableciendoConexion")->activeSelf());
  EXPECT_EQ(red(buscador).networkPort, 7777 + 118);
  ASSERT_TRUE(hasta([&] { return buscador.world.activeSceneName() == "salaEspera" && lobby(buscador).size() == 2; }));

  // A malformed address joins nothing.
  MundoMenu& otro = nuevo("127.0.0.120");
  red(otro).Unirme();
  pares.correr(2);
  InputField& suyo = *otro.at(kBusqueda + "DireccionIp")->getComponent<InputField>();
  suyo.setText("127.0.0.");
  suyo.focus();
  otro.world.service<UiService>().pressKey("Return");
  EXPECT_EQ(otro.count("join: '127.0.0.' is not a dotted IPv4 address"), 1);
  EXPECT_FALSE(otro.at(kBusqueda + "PanelEstableciendoConexion")->activeSelf());
}

}  // namespace
}  // namespace rf
