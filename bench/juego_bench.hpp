// What the game's benchmarks share: a log that drops every line, and the registry of the
// platform's and the game's components.
#pragma once

#include "game_components.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/app/platform_modules.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/ui_service.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rf::bench {

class NullSink : public LogSink {
public:
  void write(std::string_view) override {}
};

inline const ComponentRegistry& registro() {
  static const ComponentRegistry r = [] {
    ComponentRegistry c;
    registerPlatformComponents(c);
    registerGameComponents(c);
    return c;
  }();
  return r;
}

// Peer `peer` of a match on the game's own assets, silent, in the menu, its device at `ip`.
inline std::unique_ptr<World> mundoEnElMenu(int peer, const std::string& ip) {
  std::ifstream build(std::string(REFRIEGA_ASSETS) + "/scenes/build.json");
  const auto escenas = nlohmann::json::parse(build).at("scenes").get<std::vector<std::string>>();
  auto w = std::make_unique<World>(WorldConfig{.peer = peer, .seed = static_cast<std::uint64_t>(peer),
                                               .assetsDir = REFRIEGA_ASSETS, .registry = &registro(),
                                               .logSink = std::make_shared<NullSink>(), .settings = {{"ip", ip}}});
  setupPlatformServices(*w);
  setupGame(*w);
  w->setBuildScenes(escenas);
  w->loadSceneNow("menu");
  return w;
}

// A host and its clients as worlds of this process, for the benchmarks that play a match.
struct PartidaBench {
  static constexpr float kDt = 1.0f / 60;
  std::vector<std::unique_ptr<World>> mundos;  // the host first

  World& host() { return *mundos.front(); }
  static AdministradorRed& red(World& w) { return *w.findObjectOfType<AdministradorRed>(true); }
  void paso() {
    for (auto& w : mundos) w->step(kDt);
  }
  template <class F>
  bool hasta(F&& cond, int frames) {
    for (int i = 0; i < frames && !cond(); ++i) paso();
    return cond();
  }

  // `peers` worlds at `ip` in the waiting room, the host's first; a host that takes more than a
  // match's usual count of clients is given room for them.
  bool reunir(int peers, const std::string& ip) {
    for (int i = 0; i < peers; ++i) mundos.push_back(mundoEnElMenu(i + 1, ip));
    red(host()).maxConnections = std::max(red(host()).maxConnections, peers - 1);
    red(host()).StartHostGame();
    if (!hasta([&] { return static_cast<bool>(red(host()).jugador); }, 600)) return false;
    // One at a time: the host lets only a couple of handshakes from one address wait at once.
    for (std::size_t i = 1; i < mundos.size(); ++i) {
      red(*mundos[i]).JoinGame(ip);
      if (!hasta([&] { return host().findGameObjectsWithTag("jugador").size() == i + 1; }, 1200)) return false;
    }
    return true;
  }

  // The host picks `mapa` in the waiting room and starts the match.
  bool empezar(const std::string& mapa) {
    const std::string sala = "Canvas - MasterCanvas/View - salaEspera/";
    std::string why;
    auto& ui = host().service<UiService>();
    GameObject* boton = host().findByPath(sala + "lista/mapas/" + mapa);
    GameObject* iniciar = host().findByPath(sala + "Button - iniciarPartida");
    return boton && iniciar && ui.click(*boton, why) && ui.click(*iniciar, why);
  }
};

}  // namespace rf::bench
