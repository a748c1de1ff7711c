// Cost of the engine core per frame: many updating components, spawning and destroying a template,
// many timed routines.
#include <benchmark/benchmark.h>

#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr float kDt = 1.0f / 60;

class NullSink : public rf::LogSink {
public:
  void write(std::string_view) override {}
};

// Moves its object a little every frame, as most game components do something per frame.
class Drifter : public rf::Component {
public:
  static constexpr const char* kTypeName = "Drifter";
  float speed = 1;
  rf::Ref<rf::GameObject> target;
  static void describe(rf::TypeBuilder<Drifter>& b) { b.field("speed", &Drifter::speed).field("target", &Drifter::target); }
  void Update() override {
    const rf::Vec3 p = transform().localPosition();
    transform().setLocalPosition({p.x + speed * world().time().deltaTime, p.y, p.z});
  }
};

// A temporary assets folder for the template benchmark.
struct Assets {
  Assets() : dir(std::filesystem::temp_directory_path() / ("rf_core_bench_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir / "templates");
    // 20 objects: a root, four limbs of four parts each, and three loose children.
    std::string limbs;
    for (int l = 0; l < 4; ++l) {
      std::string parts;
      for (int p = 3; p >= 0; --p)
        parts = R"({"name": "p)" + std::to_string(p) + R"(", "components": [{"type": "Drifter", "target": "cuerpo"}])" +
                (parts.empty() ? "" : R"(, "children": [)" + parts + "]") + "}";
      limbs += (l ? ", " : "") + parts;
    }
    std::ofstream(dir / "templates" / "cuerpo.json")
        << R"({"name": "cuerpo", "components": [{"type": "Drifter"}], "children": [)" << limbs
        << R"(, {"name": "a"}, {"name": "b"}, {"name": "c"}]})";
  }
  ~Assets() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

rf::WorldConfig config(const rf::ComponentRegistry* registry, const std::string& assets = "assets") {
  return rf::WorldConfig{.assetsDir = assets, .registry = registry, .logSink = std::make_shared<NullSink>()};
}

void BM_FrameWithUpdatingObjects(benchmark::State& state) {
  rf::World world(config(nullptr));
  const int objects = static_cast<int>(state.range(0));
  for (int i = 0; i < objects; ++i) world.createGameObject("objeto")->addComponent<Drifter>();
  world.step(kDt);  // Start
  for (auto _ : state) world.step(kDt);
  state.SetItemsProcessed(state.iterations() * objects);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameWithUpdatingObjects)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_InstantiateAndDestroyTemplate(benchmark::State& state) {
  Assets assets;
  rf::ComponentRegistry registry;
  registry.add<Drifter>();
  rf::World world(config(&registry, assets.dir.string()));
  const rf::Template t = world.loadTemplate("cuerpo");
  // A scene of other objects around it, so the look-ups and lists are not trivially small.
  for (int i = 0; i < 1000; ++i) world.createGameObject("relleno")->addComponent<Drifter>();
  world.step(kDt);
  for (auto _ : state) {
    rf::GameObject* copy = world.instantiate(t);
    world.destroy(copy);
    world.step(kDt);
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_InstantiateAndDestroyTemplate)->Unit(benchmark::kMicrosecond);

// The same frame without the spawn, to tell the spawn's own cost from the frame's.
void BM_FrameOfTheTemplateScene(benchmark::State& state) {
  rf::World world(config(nullptr));
  for (int i = 0; i < 1000; ++i) world.createGameObject("relleno")->addComponent<Drifter>();
  world.step(kDt);
  for (auto _ : state) world.step(kDt);
}
BENCHMARK(BM_FrameOfTheTemplateScene)->Unit(benchmark::kMicrosecond);

rf::Routine everyTwentiethOfASecond(int* ticks) {
  for (;;) {
    co_await rf::WaitForSeconds{0.05};
    ++*ticks;
  }
}
rf::Routine everyFrame(int* ticks) {
  for (;;) {
    co_await rf::NextFrame{};
    ++*ticks;
  }
}

void runRoutines(benchmark::State& state, rf::Routine (*make)(int*)) {
  rf::World world(config(nullptr));
  const int routines = static_cast<int>(state.range(0));
  int ticks = 0;
  // Ten routines per component, as a busy component runs a few at once.
  for (int i = 0; i < routines / 10; ++i) {
    rf::GameObject* go = world.createGameObject("anfitrion");
    auto* c = go->addComponent<rf::Component>();
    for (int k = 0; k < 10; ++k) c->StartCoroutine(make(&ticks));
  }
  world.step(kDt);
  for (auto _ : state) world.step(kDt);
  benchmark::DoNotOptimize(ticks);
  state.SetItemsProcessed(state.iterations() * routines);
}
void BM_TimedRoutines(benchmark::State& state) { runRoutines(state, everyTwentiethOfASecond); }
void BM_FrameRoutines(benchmark::State& state) { runRoutines(state, everyFrame); }
BENCHMARK(BM_TimedRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
