// Bots across peers: a host and a client as worlds in one process over ENet on loopback. A hit
// the client saw reaches the bot's health once on every peer with the client as attacker; a claim
// in another's name is refused; the host fills a Deathmatch with the chosen number of bots, each
// with a row; a bot's kill is credited to its row and the death to the other's; the target is
// chosen on the server only.
#include "../match/mundo_juego.hpp"
#include "agents/AdministradorBots.hpp"
#include "agents/EstadisticasAgente.hpp"
#include "agents/ZombiWithGun.hpp"
#include "agents/comandosAgentes.hpp"
#include "match/AdministradorRed.hpp"
#include "match/comandosMarcador.hpp"
#include "platform/console/console.hpp"
#include "platform/physics/trigger_sensor.hpp"
#include "platform/ui/ui_service.hpp"
#include "player/VidaJugador.hpp"

#include <algorithm>

namespace rf {
namespace {

using prueba::MundoMenu;
using prueba::Pares;

const std::string kSala = "Canvas - MasterCanvas/View - salaEspera/";

class AgentesRed : public testing::Test {
protected:
  static AdministradorRed& red(MundoMenu& m) { return *m.world.findObjectOfType<AdministradorRed>(true); }
  template <class F>
  bool hasta(F&& cond, int frames = 6000) {
    return pares.hasta(std::forward<F>(cond), frames);
  }
  static void ejecutar(MundoMenu& m, const std::string& linea) {
    ASSERT_TRUE(m.world.service<Console>().execute(linea)) << linea;
  }
  static void clic(MundoMenu& m, const std::string& ruta) {
    GameObject* go = m.at(ruta);
    ASSERT_NE(go, nullptr) << ruta;
    std::string why;
    ASSERT_TRUE(m.world.service<UiService>().click(*go, why)) << ruta << ": " << why;
  }
  static std::vector<ZombiWithGun*> bots(MundoMenu& m) { return m.world.findObjectsOfType<ZombiWithGun>(); }
  // Peer `m`'s copy of the agent with network id `id`.
  static ZombiWithGun& copia(MundoMenu& m, std::uint32_t id) {
    for (ZombiWithGun* z : bots(m))
      if (z->netId() == id) return *z;
    throw std::runtime_error("no agent " + std::to_string(id));
  }
  static int filasBot(MundoMenu& m) {
    int n = 0;
    for (const std::string& l : prueba_lineas(m))
      if (l.starts_with("score: Bot")) ++n;
    return n;
  }
  static std::vector<std::string> prueba_lineas(MundoMenu& m) { return lineasMarcador(m.world); }

  // Host at `ip` and one client in the hangar's Deathmatch with `n` bots, all of them started on
  // both peers.
  void partida(const std::string& ip, int n) {
    MundoMenu& host = pares.nuevo(ip, {{"cheats", "1"}});
    MundoMenu& cliente = pares.nuevo(ip, {{"cheats", "1"}});
    red(host).StartHostGame();
    ASSERT_TRUE(hasta([&] { return host.world.activeSceneName() == "salaEspera" && red(host).jugador; }));
    red(cliente).JoinGame(ip);
    ASSERT_TRUE(hasta([&] {
      return pares.todos([](MundoMenu& m) {
        return m.world.activeSceneName() == "salaEspera" && m.world.findGameObjectsWithTag("jugador").size() == 2;
      });
    }));
    ejecutar(host, "bots " + std::to_string(n));
    clic(host, kSala + "lista/mapas/hangar");
    clic(host, kSala + "Button - iniciarPartida");
    ASSERT_TRUE(hasta([&] {
      return host.count("bots: " + std::to_string(n) + " in the map") == 1 &&
             pares.todos([&](MundoMenu& m) {
               auto b = bots(m);
               return static_cast<int>(b.size()) == n &&
                      std::all_of(b.begin(), b.end(), [](ZombiWithGun* z) { return z->started(); });
             });
    }));
    for (auto& m : pares.mundos) red(*m).jugador->getComponent<VidaJugador>()->tiempoInvencible = 1e6f;
  }
  void TearDown() override {
    if (!HasFailure()) return;
    for (auto& m : pares.mundos)
      for (auto& l : m->log->lines) std::printf("%s\n", l.c_str());
  }

  Pares pares;
};

TEST_F(AgentesRed, AHitTheClientSawReachesTheBotOnEveryPeerOnce) {
  partida("127.0.0.229", 1);
  MundoMenu& host = pares[0];
  MundoMenu& cliente = pares[1];
  ejecutar(host, "agents_hold 1");
  const std::uint32_t id = bots(host).front()->netId();
  const std::uint32_t tirador = red(cliente).jugador->getComponent<VidaJugador>()->netId();
  const std::string linea = "agent hurt: " + std::to_string(id) + " by " + std::to_string(tirador) + " health=170";
  copia(cliente, id).recibirDanio(tirador, 30);
  ASSERT_TRUE(hasta([&] { return pares.todos([&](MundoMenu& m) { return m.count(linea) == 1; }); }));
  pares.correr(30);
  for (auto& m : pares.mundos) {
    EXPECT_EQ(copia(*m, id).vida, 170);
    EXPECT_EQ(copia(*m, id).netIdEmisorAgente(), tirador);
    EXPECT_EQ(m->count(linea), 1);
  }
  // In the host's name, or healing: refused, nothing changes anywhere.
  const std::uint32_t otro = red(host).jugador->getComponent<VidaJugador>()->netId();
  copia(cliente, id).recibirDanio(otro, 30);
  copia(cliente, id).recibirDanio(tirador, -100);
  pares.correr(60);
  for (auto& m : pares.mundos) EXPECT_EQ(copia(*m, id).vida, 170);
  EXPECT_EQ(host.count("refused: it names " + std::to_string(otro)), 1);
  EXPECT_EQ(host.count("refused: negative"), 1);
}

TEST_F(AgentesRed, TheHostFillsTheDeathmatchWithTheChosenBotsEachWithARow) {
  partida("127.0.0.230", 3);
  EXPECT_EQ(pares[0].world.findObjectOfType<AdministradorBots>(true)->bots.size(), 3u);
  for (auto& m : pares.mundos) {
    EXPECT_EQ(filasBot(*m), 3);
    EXPECT_EQ(lineasAgentes(m->world).size(), 3u);
  }
  // The client's own selector never made a bot: only the host's spawns.
  EXPECT_EQ(pares[1].count("bots: "), 0);
}

TEST_F(AgentesRed, ABotsKillIsCreditedToItsRowOnEveryPeer) {
  partida("127.0.0.231", 2);
  MundoMenu& host = pares[0];
  ejecutar(host, "agents_hold 1");
  ZombiWithGun& asesino = *bots(host)[0];
  ZombiWithGun& victima = *bots(host)[1];
  victima.recibirDanio(asesino.netId(), 500);
  const std::uint32_t idA = asesino.netId(), idV = victima.netId();
  ASSERT_TRUE(hasta([&] {
    return pares.todos([&](MundoMenu& m) {
      return copia(m, idA).getComponent<EstadisticasAgente>()->getAbatidos() == 1 &&
             copia(m, idV).getComponent<EstadisticasAgente>()->getMuertes() == 1;
    });
  }));
  for (auto& m : pares.mundos) {
    EXPECT_EQ(copia(*m, idA).getComponent<EstadisticasAgente>()->getMuertes(), 0);
    EXPECT_EQ(copia(*m, idV).getComponent<EstadisticasAgente>()->getAbatidos(), 0);
    // The killer's row is first: kills sort the table.
    const std::vector<std::string> filas = lineasMarcador(m->world);
    ASSERT_FALSE(filas.empty());
    EXPECT_NE(filas.front().find(" kills=1 "), std::string::npos) << filas.front();
  }
}

TEST_F(AgentesRed, TheTargetIsChosenOnTheServerOnly) {
  partida("127.0.0.232", 1);
  MundoMenu& host = pares[0];
  MundoMenu& cliente = pares[1];
  ejecutar(host, "agents_hold 1");
  const std::uint32_t id = bots(host).front()->netId();
  GameObject& jugadorCliente = *red(cliente).jugador;
  ZombiWithGun& copiaCliente = copia(cliente, id);
  copiaCliente.objetivo = nullptr;
  copiaCliente.OnDetect(jugadorCliente, *copiaCliente.triggerSensor);
  EXPECT_EQ(copiaCliente.Objetivo(), nullptr);
  // The server's choice reaches the client as that player's copy there.
  GameObject& jugadorClienteEnHost = *[&] {
    for (GameObject* j : host.world.findGameObjectsWithTag("jugador"))
      if (j != red(host).jugador.get()) return j;
    return static_cast<GameObject*>(nullptr);
  }();
  ZombiWithGun& original = copia(host, id);
  original.OnDetect(jugadorClienteEnHost, *original.triggerSensor);
  EXPECT_TRUE(hasta([&] { return copiaCliente.Objetivo() == &jugadorCliente; }, 120));
}

}  // namespace
}  // namespace rf
