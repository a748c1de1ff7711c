// What the game's benchmarks share: a log that drops every line, and the registry of the
// platform's and the game's components.
#pragma once

#include "game_components.hpp"
#include "platform/app/platform_modules.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/log.hpp"
#include "platform/core/world.hpp"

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

}  // namespace rf::bench
