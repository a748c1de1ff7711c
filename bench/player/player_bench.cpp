// Cost of a host's frame in a map with player objects moving: health, movement, jetpack sync,
// footsteps, head bob, their character controllers and the network send. The host's own player
// and N - 1 more owned by the host's client, all running in circles with the same stick.
#include <benchmark/benchmark.h>

#include "../juego_bench.hpp"

#include "game_components.hpp"
#include "match/AdministradorRed.hpp"
#include "match/ControladorPartidaGlobal.hpp"
#include "platform/app/platform_modules.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/net/network_system.hpp"
#include "platform/physics/character_controller.hpp"
#include "player/VidaJugador.hpp"

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

constexpr float kDt = 1.0f / 60;

using rf::bench::NullSink;
using rf::bench::registro;

// A host alone in the hangar with `jugadores` player objects walked in and moving.
std::unique_ptr<rf::World> partida(int jugadores) {
  auto w = std::make_unique<rf::World>(rf::WorldConfig{.assetsDir = REFRIEGA_ASSETS, .registry = &registro(),
                                                       .logSink = std::make_shared<NullSink>()});
  rf::setupPlatformServices(*w);
  rf::setupGame(*w);
  std::ifstream build(std::string(REFRIEGA_ASSETS) + "/scenes/build.json");
  w->setBuildScenes(nlohmann::json::parse(build).at("scenes").get<std::vector<std::string>>());
  w->loadSceneNow("menu");
  auto* red = w->findObjectOfType<rf::AdministradorRed>(true);
  red->StartHostGameAlone();
  for (int i = 0; i < 120 && !red->jugador; ++i) w->step(kDt);
  red->serverChangeScene("hangar");
  for (int i = 0; i < 600; ++i) w->step(kDt);  // the walk in
  for (int i = 1; i < jugadores; ++i) {
    rf::GameObject* go = w->instantiate(w->loadTemplate("player"), rf::Vec3(-30.0f + 4 * i, 1.1f, -35), rf::Quat(1, 0, 0, 0));
    w->dontDestroyOnLoad(*go);
    w->service<rf::NetworkSystem>().spawn(*go, rf::NetworkSystem::kHostConnection, true);
    w->step(kDt);
    go->getComponent<rf::CharacterController>()->setEnabled(true);
  }
  w->service<rf::Input>().pressButton("Correr", "bench");
  return w;
}

void BM_HostFrameWithMovingPlayers(benchmark::State& state) {
  std::unique_ptr<rf::World> w = partida(static_cast<int>(state.range(0)));
  float angulo = 0;
  for (auto _ : state) {
    angulo += kDt;  // a circle every 6.3 s
    w->service<rf::Input>().setStick({std::cos(angulo), std::sin(angulo)});
    w->step(kDt);
  }
  int moviendose = 0;
  for (auto* v : w->findObjectsOfType<rf::VidaJugador>())
    moviendose += v->estado() == "alive" && rf::math::magnitude(v->getComponent<rf::CharacterController>()->velocity()) > 1;
  state.counters["moving"] = static_cast<double>(moviendose);
}
BENCHMARK(BM_HostFrameWithMovingPlayers)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
