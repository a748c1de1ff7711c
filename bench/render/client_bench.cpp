// Frames per second of the whole windowed client on this machine's OpenGL (software under the
// offscreen driver): a world stepping a small map with its HUD, drawn, at phone and desktop
// sizes and at the lowest and a high quality level.
#include "game_components.hpp"
#include "platform/app/platform_modules.hpp"
#include "platform/console/console.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/render/quality.hpp"
#include "platform/window/gl.hpp"
#include "platform/window/window_client.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace rf::bench {
namespace {

class NullSink : public LogSink {
public:
  void write(std::string_view) override {}
};

// Steps `world` and draws it through a window at its screen size, timing whole frames.
void runClient(benchmark::State& state, World& world) {
  std::string error;
  auto client = WindowClient::open(world, {.hidden = true, .audioDriver = "dummy"}, error);
  if (!client) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto frame = [&] {
    client->beginFrame();
    world.step(1.0f / 60);
    client->present();
    glFinish();
  };
  for (int i = 0; i < 30; ++i) frame();  // warm-up: shaders, atlases, smoke
  for (auto _ : state) frame();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = client->renderer().stats().drawCalls;
}

std::string screenOf(const benchmark::State& state) {
  return std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
}

// The test map with its HUD. Arguments: width, height, quality.
void BM_ClientFrame(benchmark::State& state) {
  ComponentRegistry registry;
  registerPlatformComponents(registry);
  World world(WorldConfig{.assetsDir = REFRIEGA_TEST_RENDER_ASSETS, .registry = &registry,
                          .logSink = std::make_shared<NullSink>(), .settings = {{"screen", screenOf(state)}}});
  setupPlatformServices(world);
  if (!world.loadSceneNow("map_demo")) {
    state.SkipWithError("no map");
    return;
  }
  world.service<Quality>().setLevel(int(state.range(2)));
  runClient(state, world);
}
BENCHMARK(BM_ClientFrame)
    ->ArgNames({"w", "h", "quality"})
    ->Args({854, 480, 0})
    ->Args({854, 480, 3})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 3})
    ->Args({2400, 1080, 3})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// The game's largest map, seen from above one corner (no player: the scene as loaded).
void BM_LargestMap(benchmark::State& state) {
  ComponentRegistry registry;
  registerPlatformComponents(registry);
  registerGameComponents(registry);
  World world(WorldConfig{.assetsDir = REFRIEGA_ASSETS, .registry = &registry,
                          .logSink = std::make_shared<NullSink>(), .settings = {{"screen", screenOf(state)}}});
  setupPlatformServices(world);
  setupGame(world);
  if (!world.loadSceneNow("BattleRoyale")) {
    state.SkipWithError("no BattleRoyale scene");
    return;
  }
  world.service<Quality>().setLevel(int(state.range(2)));
  world.service<Console>().execute("freecam -60 25 -60 20 45");
  runClient(state, world);
}
BENCHMARK(BM_LargestMap)
    ->ArgNames({"w", "h", "quality"})
    ->Args({854, 480, 0})
    ->Args({854, 480, 3})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 3})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace
}  // namespace rf::bench

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
