// Worlds for the game's tests: the game's and the platform's components registered, log lines
// kept, and a throw-away assets folder where a test writes its own scenes and templates.
#pragma once

#include "game_components.hpp"
#include "platform/app/platform_modules.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/service_test_world.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

namespace rf::prueba {

using testing_support::CapturedLog;

inline const ComponentRegistry& registroJuego() {
  static const ComponentRegistry registry = [] {
    ComponentRegistry r;
    registerPlatformComponents(r);
    registerGameComponents(r);
    return r;
  }();
  return registry;
}

// A folder under the system's temporary directory, removed with the object.
class CarpetaAssets {
public:
  CarpetaAssets() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("rf_match_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "scenes");
    std::filesystem::create_directories(dir_ / "templates");
  }
  ~CarpetaAssets() { std::filesystem::remove_all(dir_); }
  CarpetaAssets(const CarpetaAssets&) = delete;
  CarpetaAssets& operator=(const CarpetaAssets&) = delete;

  std::string path() const { return dir_.string(); }
  void escena(const std::string& name, const std::string& json) const { write("scenes/" + name + ".json", json); }
  void plantilla(const std::string& name, const std::string& json) const {
    write("templates/" + name + ".json", json);
  }

private:
  void write(const std::string& rel, const std::string& text) const { std::ofstream(dir_ / rel) << text; }
  std::filesystem::path dir_;
};

struct MundoJuego {
  explicit MundoJuego(std::string assetsDir, int peer = 1, std::map<std::string, std::string> settings = {},
                      const ComponentRegistry* registry = &registroJuego())
      : log(std::make_shared<CapturedLog>()),
        world(WorldConfig{.peer = peer, .seed = static_cast<std::uint64_t>(peer), .assetsDir = std::move(assetsDir),
                          .registry = registry, .logSink = log, .settings = std::move(settings)}) {
    setupPlatformServices(world);
    setupGame(world);
  }
  void run(int frames, float dt = 1.0f / 60) {
    for (int i = 0; i < frames; ++i) world.step(dt);
  }
  // Steps until `cond` holds or `seconds` of game time have passed; true when it held.
  template <class F>
  bool runUntil(F&& cond, double seconds, float dt = 1.0f / 60) {
    const double end = world.time().time + seconds;
    while (!cond()) {
      if (world.time().time > end) return false;
      world.step(dt);
    }
    return true;
  }
  GameObject* at(const std::string& path) const { return world.findByPath(path); }
  // Log lines containing `text`.
  int count(std::string_view text) const {
    int n = 0;
    for (auto& l : log->lines)
      if (l.find(text) != std::string::npos) ++n;
    return n;
  }
  std::shared_ptr<CapturedLog> log;
  World world;
};

// The build list of the game's own assets folder.
inline std::vector<std::string> escenasDelJuego() {
  std::ifstream in(std::string(REFRIEGA_ASSETS) + "/scenes/build.json");
  return nlohmann::json::parse(in).at("scenes").get<std::vector<std::string>>();
}

// A world on the game's own assets, in the menu (as the start-up scene leaves it).
struct MundoMenu : MundoJuego {
  // `antes` runs before the menu loads (preferences a previous run left, say).
  explicit MundoMenu(int peer = 1, std::map<std::string, std::string> settings = {},
                     const std::function<void(World&)>& antes = {}, std::string assets = REFRIEGA_ASSETS)
      : MundoJuego(std::move(assets), peer, std::move(settings)) {
    if (antes) antes(world);
    world.setBuildScenes(escenasDelJuego());
    EXPECT_TRUE(world.loadSceneNow("menu"));
    run(1);
  }
};

// Peers of one match as worlds of this process, stepped in turn; the network is ENet on
// loopback, so each test gives its host an address of its own (127.0.0.X) and tests may run
// side by side.
class Pares {
public:
  explicit Pares(std::string assets = REFRIEGA_ASSETS) : assets_(std::move(assets)) {}

  MundoMenu& nuevo(const std::string& ip, std::map<std::string, std::string> settings = {}) {
    settings["ip"] = ip;
    mundos.push_back(
        std::make_unique<MundoMenu>(static_cast<int>(mundos.size()) + 1, std::move(settings), nullptr, assets_));
    return *mundos.back();
  }
  MundoMenu& operator[](std::size_t i) { return *mundos.at(i); }
  // Steps every world until `cond` holds; bounded by frames and by real time.
  template <class F>
  bool hasta(F&& cond, int frames = 3000) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0; i < frames; ++i) {
      if (cond()) return true;
      if (std::chrono::steady_clock::now() > limite) return false;
      for (auto& m : mundos) m->world.step(1.0f / 60);
    }
    return cond();
  }
  void correr(int frames) {
    for (int i = 0; i < frames; ++i)
      for (auto& m : mundos) m->world.step(1.0f / 60);
  }
  template <class F>
  bool todos(F&& cond) {
    for (auto& m : mundos)
      if (!cond(*m)) return false;
    return true;
  }

  std::vector<std::unique_ptr<MundoMenu>> mundos;

private:
  std::string assets_;
};

}  // namespace rf::prueba
