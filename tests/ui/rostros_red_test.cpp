// The face each player chose in its own menu, seen on every peer once the map has loaded.
#include "../match/mundo_juego.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/ui_service.hpp"
#include "player/VidaJugador.hpp"

namespace rf {
namespace {

using prueba::MundoMenu;

AdministradorRed& red(MundoMenu& m) { return *m.world.findObjectOfType<AdministradorRed>(true); }

void clic(MundoMenu& m, const std::string& ruta) {
  GameObject* go = m.at(ruta);
  ASSERT_NE(go, nullptr) << ruta;
  std::string why;
  ASSERT_TRUE(m.world.service<UiService>().click(*go, why)) << ruta << ": " << why;
}

// The sprite peer `m` shows on the player whose owner is the peer `de`.
std::string rostroDe(MundoMenu& m, MundoMenu& de) {
  const std::uint32_t id = red(de).jugador->getComponent<VidaJugador>()->netId();
  for (VidaJugador* v : m.world.findObjectsOfType<VidaJugador>(true))
    if (v->netId() == id) return v->rostro ? v->rostro->sprite : "<no renderer>";
  return "<no player>";
}

TEST(RostrosRed, EveryPeerShowsTheFaceEachPlayerStored) {
  prueba::Pares pares;
  const std::string ip = "127.0.0.163";
  MundoMenu& host = pares.nuevo(ip);
  MundoMenu& cliente = pares.nuevo(ip);
  host.world.service<Preferences>().setInt("rostro", 2);
  cliente.world.service<Preferences>().setInt("rostro", 5);
  red(host).StartHostGame();
  ASSERT_TRUE(pares.hasta([&] { return host.world.activeSceneName() == "salaEspera" && red(host).jugador; }));
  red(cliente).JoinGame(ip);
  ASSERT_TRUE(pares.hasta([&] {
    return pares.todos([](MundoMenu& m) { return m.world.findGameObjectsWithTag("jugador").size() == 2; });
  }));
  const std::string sala = "Canvas - MasterCanvas/View - salaEspera/";
  clic(host, sala + "lista/mapas/hangar");
  clic(host, sala + "Button - iniciarPartida");
  ASSERT_TRUE(pares.hasta([&] { return pares.todos([](MundoMenu& m) { return m.world.activeSceneName() == "hangar"; }); }));
  // Each owner sends its face 3 s after the map loads.
  ASSERT_TRUE(pares.hasta([&] {
    return pares.todos([&](MundoMenu& m) { return rostroDe(m, host) == "rostro2" && rostroDe(m, cliente) == "rostro5"; });
  }, 1200)) << rostroDe(host, cliente) << " " << rostroDe(cliente, host);
}

}  // namespace
}  // namespace rf
