// The object pool: taking a copy and giving it back, per object, for a bare bullet and for an
// impact (particles, a sound, a self-return timer); and the growth copy made when a queue is
// down to its model.
#include <benchmark/benchmark.h>

#include "../juego_bench.hpp"

#include "game_components.hpp"
#include "platform/app/platform_modules.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "weapons/PoolManager.hpp"

#include <memory>
#include <vector>

namespace {

using rf::bench::NullSink;
using rf::bench::registro;

struct Mundo {
  explicit Mundo(const char* tag, int cantidad) {
    w = std::make_unique<rf::World>(rf::WorldConfig{.assetsDir = REFRIEGA_ASSETS, .registry = &registro(),
                                                    .logSink = std::make_shared<NullSink>()});
    rf::setupPlatformServices(*w);
    rf::setupGame(*w);
    pool = w->createGameObject("PoolManager")->addComponent<rf::PoolManager>();
    pool->pools.push_back({tag, w->loadTemplate(tag), cantidad});
    w->step(1.0f / 60);
    pool->InitPoolManager();
  }
  std::unique_ptr<rf::World> w;
  rf::PoolManager* pool = nullptr;
};

// Takes 32 copies, then gives all 32 back; one object = one take and one give.
void BM_TakeAndGiveBack(benchmark::State& state, const char* tag) {
  Mundo m(tag, 40);
  std::vector<rf::GameObject*> fuera(32);
  for (auto _ : state) {
    for (auto& go : fuera) go = m.pool->GetPooledObject(tag);
    for (auto* go : fuera) m.pool->ReturnPooledObject(tag, go);
    // A frame between rounds, as in play: it sweeps the self-return timers stopped by the gives.
    state.PauseTiming();
    m.w->step(1.0f / 60);
    state.ResumeTiming();
  }
  // Seconds per object (a take and a give).
  state.counters["per_object"] = benchmark::Counter(static_cast<double>(fuera.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_TakeAndGiveBack, bullet, "balaNormal")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TakeAndGiveBack, impact, "concreto")->Unit(benchmark::kMicrosecond);

// A queue down to its model: every take is a new copy (given back at once, so the queue grows).
void BM_GrowthCopy(benchmark::State& state) {
  Mundo m("concreto", 1);
  for (auto _ : state) {
    rf::GameObject* go = m.pool->GetPooledObject("concreto");
    benchmark::DoNotOptimize(go);
    state.PauseTiming();
    go->setActive(false);  // out for good: the queue stays at its model
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GrowthCopy)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
