// Frames per second of the whole windowed client on this machine's OpenGL (software under the
// offscreen driver): a world stepping a small map with its HUD, drawn, at phone and desktop
// sizes and at the lowest and a high quality level.
#include "platform/app/platform_modules.hpp"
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

// Arguments: width, height, quality.
void BM_ClientFrame(benchmark::State& state) {
  ComponentRegistry registry;
  registerPlatformComponents(registry);
  const std::string screen = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
  World world(WorldConfig{.assetsDir = REFRIEGA_TEST_RENDER_ASSETS, .registry = &registry,
                          .logSink = std::make_shared<NullSink>(), .settings = {{"screen", screen}}});
  setupPlatformServices(world);
  if (!world.loadSceneNow("map_demo")) {
    state.SkipWithError("no map");
    return;
  }
  world.service<Quality>().setLevel(int(state.range(2)));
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

}  // namespace
}  // namespace rf::bench

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
