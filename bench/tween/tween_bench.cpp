// Cost of the tween step with many tweens running (HUD fades, zone panels, pickups).
#include <benchmark/benchmark.h>

#include "platform/core/world.hpp"
#include "platform/tween/tween_service.hpp"

#include <memory>
#include <vector>

namespace {

class NullSink : public rf::LogSink {
public:
  void write(std::string_view) override {}
};

void BM_TweenStep(benchmark::State& state) {
  rf::World world(rf::WorldConfig{.logSink = std::make_shared<NullSink>()});
  auto& tweens = world.service<rf::TweenService>();
  const int n = static_cast<int>(state.range(0));
  std::vector<float> values(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    tweens.value(0, 1, 1e9f, [&values, i](float v) { values[static_cast<std::size_t>(i)] = v; });
  world.step(1.0f / 60);  // past the frame they were made in
  for (auto _ : state) {
    tweens.lateFrame();
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenStep)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
