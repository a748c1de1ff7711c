// The rendering model's cost per frame headless: describing a frame of a busy world and working
// out which renderers the cameras see.
#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/render_system.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace rf::bench {
namespace {

class NullSink : public LogSink {
public:
  void write(std::string_view) override {}
};

// `objects` boxes on a grid round a camera, two cameras, a few smoke columns.
std::unique_ptr<World> busyWorld(int objects) {
  auto w = std::make_unique<World>(WorldConfig{.logSink = std::make_shared<NullSink>()});
  for (int i = 0; i < 2; ++i) w->createGameObject("cam")->addComponent<Camera>()->depth = float(i);
  for (int i = 0; i < objects; ++i) {
    GameObject* go = w->createGameObject("caja");
    go->transform().setPosition({float(i % 50) * 4 - 100, 0, float(i / 50) * 4 - 20});
    go->addComponent<MeshRenderer>();
  }
  for (int i = 0; i < 4; ++i) w->createGameObject("humo")->addComponent<ParticleSystem>()->emissionRate = 50;
  for (int i = 0; i < 120; ++i) w->step(1.0f / 60);
  return w;
}

void BM_BuildFrame(benchmark::State& state) {
  auto w = busyWorld(int(state.range(0)));
  RenderSystem& rs = w->service<RenderSystem>();
  render::Frame f;
  for (auto _ : state) {
    rs.buildFrame(f);
    benchmark::DoNotOptimize(f.meshes.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildFrame)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_Visibility(benchmark::State& state) {
  auto w = busyWorld(int(state.range(0)));
  RenderSystem& rs = w->service<RenderSystem>();
  for (auto _ : state) rs.updateVisibility();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Visibility)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rf::bench

BENCHMARK_MAIN();
