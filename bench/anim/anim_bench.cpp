// Cost per frame of what 16 bots carry: their model's Animator (with and without writing the
// parts' poses, as on a drawn and a headless world) and their TriggerSensor with 16 targets
// moving through the volumes (against the same world without sensors).
#include <benchmark/benchmark.h>

#include "platform/anim/anim_components.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/render/render_module.hpp"
#include "platform/render/render_system.hpp"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kBots = 16;

class NullSink : public rf::LogSink {
public:
  void write(std::string_view) override {}
};

rf::ComponentRegistry registry() {
  rf::ComponentRegistry r;
  rf::registerAnimComponents(r);
  rf::registerRenderComponents(r);
  rf::registerPhysicsComponents(r);
  return r;
}

// Arg 1: the world is drawn (poses written); 0: headless (states only).
void BM_Animators16(benchmark::State& state) {
  const rf::ComponentRegistry reg = registry();
  rf::World world(rf::WorldConfig{.assetsDir = REFRIEGA_ASSETS, .registry = &reg,
                                  .logSink = std::make_shared<NullSink>()});
  world.service<rf::RenderSystem>().setDrawn(state.range(0) != 0);
  std::vector<rf::Animator*> animators;
  const rf::Template model = world.loadTemplate("modeloHumanoide");
  for (int i = 0; i < kBots; ++i) {
    rf::GameObject* go = world.instantiate(model);
    auto* a = go->getComponent<rf::Animator>();
    // A mix of what bots do: walking, running, aiming, reloading.
    a->setFloat("velocidad", i % 4 == 0 ? 1.0f : i % 4 == 1 ? 6.0f : 0.0f);
    a->setBool("idleWithGun", i % 4 == 2);
    animators.push_back(a);
  }
  world.step(1.0f / 60);
  int frame = 0;
  for (auto _ : state) {
    if (++frame % 60 == 0)
      for (int i = 3; i < kBots; i += 4) animators[static_cast<std::size_t>(i)]->setTrigger("recargar");
    for (rf::Animator* a : animators) a->advance(1.0f / 60, state.range(0) != 0);
    benchmark::DoNotOptimize(animators.data());
  }
}
BENCHMARK(BM_Animators16)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Arg 1: 16 sensors with line of sight; 2: without it; 0: the same world and targets without
// sensors. One frame is one physics step (the targets moved, the step, the sensors' updates).
// The volumes sit on a layer that meets only the players' (as a bot template would set it up):
// a volume touching the map pays the physics' trigger pairs every step.
void BM_Sensors16(benchmark::State& state) {
  const rf::ComponentRegistry reg = registry();
  rf::World world(rf::WorldConfig{.registry = &reg, .logSink = std::make_shared<NullSink>()});
  const float dt = world.time().fixedDeltaTime;
  constexpr int kPlayerLayer = 8, kBotLayer = 9, kSensorLayer = 10;
  auto& physics = world.service<rf::Physics>();
  for (int layer = 0; layer < 32; ++layer) physics.ignoreLayerCollision(kSensorLayer, layer, layer != kPlayerLayer);
  rf::GameObject* floor = world.createGameObject("suelo");
  floor->transform().setPosition({0, -0.5f, 0});
  floor->addComponent<rf::BoxCollider>()->size = {200, 1, 200};
  for (int i = 0; i < 8; ++i) {  // walls to look past
    rf::GameObject* wall = world.createGameObject("muro");
    wall->transform().setPosition({std::cos(i * 0.8f) * 20, 1.5f, std::sin(i * 0.8f) * 20});
    wall->addComponent<rf::BoxCollider>()->size = {6, 3, 0.4f};
  }
  std::size_t detections = 0;
  for (int i = 0; i < kBots; ++i) {
    rf::GameObject* bot = world.createGameObject("bot");
    bot->setLayer(kBotLayer);
    bot->transform().setPosition({std::cos(i * 0.39f) * 25, 1, std::sin(i * 0.39f) * 25});
    bot->addComponent<rf::Rigidbody>()->setKinematic(true);
    bot->addComponent<rf::CapsuleCollider>();
    if (state.range(0) == 0) continue;
    rf::GameObject* eyes = world.createGameObject("vista", &bot->transform());
    eyes->setLayer(kSensorLayer);
    auto* volume = eyes->addComponent<rf::SphereCollider>();
    volume->radius = 15;
    volume->isTrigger = true;
    auto* s = eyes->addComponent<rf::TriggerSensor>();
    s->requireTag = "Player";
    s->detectOnLayers = rf::layerBit(kPlayerLayer);
    s->lineOfSight = state.range(0) == 1;
    s->onDetection.subscribe([&](rf::GameObject&, rf::TriggerSensor&) { ++detections; });
  }
  std::vector<rf::GameObject*> players;
  for (int i = 0; i < kBots; ++i) {
    rf::GameObject* p = world.createGameObject("jugador");
    p->setTag("Player");
    p->setLayer(kPlayerLayer);
    p->addComponent<rf::Rigidbody>()->setKinematic(true);
    p->addComponent<rf::CapsuleCollider>();
    players.push_back(p);
  }
  float t = 0;
  for (auto _ : state) {
    t += dt;
    for (int i = 0; i < kBots; ++i) {
      const float a = t * (0.3f + 0.02f * i) + i;
      players[static_cast<std::size_t>(i)]->transform().setPosition({std::cos(a) * (10 + i), 1, std::sin(a) * (30 - i)});
    }
    world.step(dt);
  }
  state.counters["detections"] = static_cast<double>(detections);
}
BENCHMARK(BM_Sensors16)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
