// A host and two clients of one match as worlds of this process over ENet on loopback, with the
// steps that bring all three into a map, and every world's log printed when a test fails.
#pragma once

#include "mundo_juego.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/ui/ui_service.hpp"
#include "player/VidaJugador.hpp"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace rf::prueba {

class PartidaRed : public testing::Test {
protected:
  static inline const std::string kSala = "Canvas - MasterCanvas/View - salaEspera/";

  static AdministradorRed& red(MundoMenu& m) { return *m.world.findObjectOfType<AdministradorRed>(true); }
  static GameObject& jugadorLocal(MundoMenu& m) { return *red(m).jugador; }
  template <class F>
  bool hasta(F&& cond, int frames = 3000) {
    return pares.hasta(std::forward<F>(cond), frames);
  }
  bool todos(const std::function<bool(MundoMenu&)>& cond) { return pares.todos(cond); }
  static void clic(MundoMenu& m, const std::string& ruta) {
    GameObject* go = m.at(ruta);
    ASSERT_NE(go, nullptr) << ruta;
    std::string why;
    ASSERT_TRUE(m.world.service<UiService>().click(*go, why)) << ruta << ": " << why;
  }

  // Host at `ip` (started with cheats, as are the clients) with `clientes` clients in the waiting
  // room, then all in `mapa`. In a map with spawn points every player has walked in from its own and
  // takes damage at once; in a battle royale they are still to drop.
  void enMapa(const std::string& ip, const std::string& mapa, std::size_t clientes = 2) {
    MundoMenu& host = pares.nuevo(ip, {{"cheats", "1"}});
    for (std::size_t i = 0; i < clientes; ++i) pares.nuevo(ip, {{"cheats", "1"}});
    // Each device has played a big map before and keeps its navigation mesh: three worlds
    // building it one after the other on this one thread would leave the network unpolled
    // for longer than a silent peer may stay.
    if (mapa == "BattleRoyale")
      for (auto& m : pares.mundos) {
        ASSERT_TRUE(m->world.loadSceneNow(mapa));
        ASSERT_TRUE(m->world.loadSceneNow("menu"));
        m->run(2);
      }
    red(host).StartHostGame();
    ASSERT_TRUE(hasta([&] { return host.world.activeSceneName() == "salaEspera" && red(host).jugador; }));
    // One at a time, as players join: the host lets only a few handshakes wait at once.
    for (std::size_t i = 1; i < pares.mundos.size(); ++i) {
      red(pares[i]).JoinGame(ip);
      ASSERT_TRUE(hasta([&] { return pares[i].world.activeSceneName() == "salaEspera" && red(pares[i]).jugador; }));
    }
    ASSERT_TRUE(hasta([&] {
      return todos([&](MundoMenu& m) {
        return m.world.activeSceneName() == "salaEspera" &&
               m.world.findGameObjectsWithTag("jugador").size() == clientes + 1;
      });
    }));
    clic(host, kSala + "lista/mapas/" + mapa);
    clic(host, kSala + "Button - iniciarPartida");
    ASSERT_TRUE(hasta([&] { return todos([&](MundoMenu& m) { return m.world.activeSceneName() == mapa; }); }));
    if (mapa == "BattleRoyale") return;
    ASSERT_TRUE(hasta([&] { return todos([](MundoMenu& m) { return m.count("rutina transportar") == 1; }); }, 6000));
    for (auto& m : pares.mundos) jugadorLocal(*m).getComponent<VidaJugador>()->tiempoInvencible = 0;
  }

  void TearDown() override {
    if (!HasFailure()) return;
    for (auto& m : pares.mundos)
      for (auto& l : m->log->lines) std::printf("%s\n", l.c_str());
  }

  Pares pares;
};

}  // namespace rf::prueba
