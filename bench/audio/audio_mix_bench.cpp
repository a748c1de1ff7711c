// Cost of mixing a busy scene: many 3D sources into one output block, as a device does per frame.
#include <benchmark/benchmark.h>

#include "platform/audio/audio_listener.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/world.hpp"

#include <memory>
#include <vector>

namespace {

class NullSink : public rf::LogSink {
public:
  void write(std::string_view) override {}
};

void BM_MixSources(benchmark::State& state) {
  rf::World world(rf::WorldConfig{.logSink = std::make_shared<NullSink>()});
  auto& audio = world.service<rf::AudioSystem>();
  audio.clips().add(rf::clips::noiseBurst("ruido", 2.0f, 0.5f, 0));
  world.createGameObject("camara")->addComponent<rf::AudioListener>();
  const int sources = static_cast<int>(state.range(0));
  for (int i = 0; i < sources; ++i) {
    rf::GameObject* go = world.createGameObject("fuente");
    // Ten sources to a row, 3 apart, with integer division picking the row: source 27 stands at
    // (21, 0, 6).
    go->transform().setPosition({float(i % 10) * 3, 0, float(i / 10) * 3});
    auto* s = go->addComponent<rf::AudioSource>();
    s->setClip(audio.clips().find("ruido"));
    // Looping keeps every source sounding however many blocks the benchmark runs; one that ended
    // would leave the mix lighter.
    s->loop = true;
    s->spatialBlend = 1;
    // Pitches run from 0.80 to 1.19 and repeat after 40 sources.
    s->pitch = 0.8f + 0.01f * float(i % 40);
    s->play();
  }
  constexpr std::size_t kFrames = 1024;
  // Two floats per frame, so a block of 1024 frames needs 2048.
  std::vector<float> out(2 * kFrames);
  for (auto _ : state) {
    audio.mix(out.data(), kFrames, 48000);
    benchmark::DoNotOptimize(out.data());
  }
  // An item is one source over one frame: 32 sources make 32768 items per block.
  state.SetItemsProcessed(state.iterations() * static_cast<long>(kFrames) * sources);
}
BENCHMARK(BM_MixSources)->Arg(8)->Arg(32)->Arg(128);

}  // namespace

BENCHMARK_MAIN();
