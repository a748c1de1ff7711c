// Cost of the physics a match leans on: shot rays in a map-sized scene, character controllers
// moving every frame, and a physics step with controllers and many bodies.
#include <benchmark/benchmark.h>

#include "bench_level.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/sphere_collider.hpp"

#include <memory>
#include <vector>

namespace {

using namespace rf;

class NullSink : public LogSink {
public:
  void write(std::string_view) override {}
};

constexpr float kMap = 1000;

// A world holding the battle-royale-sized level: terrain, 400 obstacles, `bodies` crates.
struct Level {
  World world{WorldConfig{.logSink = std::make_shared<NullSink>()}};
  Physics& physics = world.service<Physics>();
  std::vector<CharacterController*> walkers;

  explicit Level(int bodies = 0, int cells = 250) {
    GameObject* ground = world.createGameObject("terrain");
    ground->addComponent<MeshCollider>()->setSharedMesh(std::make_shared<TriangleMesh>(bench::terrain(kMap, cells)));
    for (const auto& o : bench::obstacles(kMap, 400)) {
      GameObject* b = world.createGameObject("obstacle");
      b->transform().setPosition(o.center);
      b->addComponent<BoxCollider>()->size = o.half * 2.0f;
    }
    bench::Sequence r(11);
    for (int i = 0; i < bodies; ++i) {
      GameObject* c = world.createGameObject("crate");
      const float x = 480 + r.range(0, 40), z = 480 + r.range(0, 40);
      c->transform().setPosition({x, bench::terrainHeight(x, z) + r.range(1, 6), z});
      c->addComponent<BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
      c->addComponent<Rigidbody>();
    }
    physics.syncTransforms();
  }

  void addWalkers(int n) {
    bench::Sequence r(5);
    for (int i = 0; i < n; ++i) {
      GameObject* p = world.createGameObject("player(Clone)");
      const float x = 470 + r.range(0, 60), z = 470 + r.range(0, 60);
      p->transform().setPosition({x, bench::terrainHeight(x, z) + 1.2f, z});
      walkers.push_back(p->addComponent<CharacterController>());
    }
  }

  // One frame of every walker's movement code: a heading of its own, the downward push.
  void moveWalkers(int frame) {
    for (std::size_t i = 0; i < walkers.size(); ++i) {
      const float a = static_cast<float>(i) * 0.7f + static_cast<float>(frame) * 0.01f;
      walkers[i]->move(Vec3(std::sin(a) * 5, -15 * 6 * 0.02f, std::cos(a) * 5) * 0.02f);
    }
  }
};

void BM_Raycasts(benchmark::State& state) {
  Level level(64);
  const int rays = static_cast<int>(state.range(0));
  bench::Sequence r(3);
  std::vector<std::pair<Vec3, Vec3>> shots;
  for (int i = 0; i < rays; ++i) {
    const float x = r.range(50, kMap - 50), z = r.range(50, kMap - 50);
    const float yaw = r.range(0, 6.2832f), pitch = r.range(-0.3f, 0.1f);
    shots.push_back({{x, bench::terrainHeight(x, z) + 1.7f, z},
                     {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)}});
  }
  int hits = 0;
  for (auto _ : state) {
    for (const auto& [from, dir] : shots) hits += level.physics.raycast(from, dir).has_value();
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * rays);
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations() * rays);
}
BENCHMARK(BM_Raycasts)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ControllersMove(benchmark::State& state) {
  Level level;
  level.addWalkers(static_cast<int>(state.range(0)));
  int frame = 0;
  for (auto _ : state) level.moveWalkers(frame++);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ControllersMove)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// A whole fixed step: controllers move, then the simulation with the bodies and callbacks.
void BM_StepWithControllersAndBodies(benchmark::State& state) {
  Level level(static_cast<int>(state.range(1)));
  level.addWalkers(static_cast<int>(state.range(0)));
  for (int i = 0; i < 100; ++i) level.world.step(0.02f);  // let the crates land and settle a little
  int frame = 0;
  for (auto _ : state) {
    level.moveWalkers(frame++);
    level.world.step(0.02f);
  }
}
BENCHMARK(BM_StepWithControllersAndBodies)->Args({8, 200})->Args({32, 200})->Unit(benchmark::kMicrosecond);

// A step of the level while nothing moves: its 400 obstacles and terrain should cost next to
// nothing, with or without one box of them resized every step.
void BM_StepStillLevel(benchmark::State& state) {
  Level level;
  BoxCollider* resized = nullptr;
  if (state.range(0)) {
    GameObject* go = level.world.createGameObject("resized");
    go->transform().setPosition({500, 50, 500});
    resized = go->addComponent<BoxCollider>();
  }
  for (int i = 0; i < 10; ++i) level.world.step(0.02f);
  int frame = 0;
  for (auto _ : state) {
    if (resized) resized->size = Vec3(1.0f + static_cast<float>(++frame % 2));
    level.world.step(0.02f);
  }
}
BENCHMARK(BM_StepStillLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
