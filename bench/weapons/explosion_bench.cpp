// One explosion among 200 loose bodies and 16 players, all within its radius: the overlap, the
// push on every body and the damage and shake step for every player, per explosion.
#include <benchmark/benchmark.h>

#include "../juego_bench.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "player/AgitarCamara.hpp"
#include "player/VidaJugador.hpp"
#include "weapons/Explosion.hpp"
#include "weapons/reglasGranadas.hpp"

#include <memory>
#include <vector>

namespace {

void BM_Explosion(benchmark::State& state) {
  auto w = std::make_unique<rf::World>(rf::WorldConfig{.assetsDir = REFRIEGA_ASSETS, .registry = &rf::bench::registro(),
                                                       .logSink = std::make_shared<rf::bench::NullSink>()});
  rf::setupPlatformServices(*w);
  rf::setupGame(*w);
  rf::GameObject* suelo = w->createGameObject("suelo");
  suelo->transform().setPosition({0, -0.5f, 0});
  suelo->addComponent<rf::BoxCollider>()->size = {100, 1, 100};
  std::vector<rf::Rigidbody*> cajas;
  std::vector<rf::Vec3> inicio;
  for (int i = 0; i < 200; ++i) {
    rf::GameObject* go = w->createGameObject("caja");
    const rf::Vec3 p{static_cast<float>(i % 20) - 9.5f, 0.5f + static_cast<float>(i / 100), static_cast<float>((i / 20) % 5) * 2 - 4};
    go->transform().setPosition(p);
    go->addComponent<rf::BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
    cajas.push_back(go->addComponent<rf::Rigidbody>());
    inicio.push_back(p);
  }
  std::vector<rf::CharacterController*> jugadores;
  for (int i = 0; i < 16; ++i) {
    rf::GameObject* go = w->createGameObject("player(Clone)");
    go->transform().setPosition({static_cast<float>(i % 8) * 2 - 7, 1, i < 8 ? 8.0f : -8.0f});
    jugadores.push_back(go->addComponent<rf::CharacterController>());
    go->addComponent<rf::VidaJugador>();
    w->createGameObject("camara", &go->transform())->addComponent<rf::AgitarCamara>();
  }
  w->step(1.0f / 60);
  // A player's controller is off until it has walked in from its spawn point.
  for (rf::CharacterController* c : jugadores) c->setEnabled(true);
  w->step(1.0f / 60);
  rf::Physics& fisica = w->service<rf::Physics>();
  for (auto _ : state) {
    rf::Explosion::ExplosionEfecto(*w, rf::kSinJugador, {0, 0.2f, 0}, rf::kFuerzaExplosion, rf::kRadioExplosion);
    state.PauseTiming();
    // The pushes are forces for the next step; put every body back for the next round.
    for (std::size_t i = 0; i < cajas.size(); ++i) {
      cajas[i]->transform().setPosition(inicio[i]);
      cajas[i]->setVelocity({0, 0, 0});
    }
    fisica.syncTransforms();
    state.ResumeTiming();
  }
  state.counters["colliders"] = static_cast<double>(fisica.overlapSphere({0, 0.2f, 0}, rf::kRadioExplosion).size());
}
BENCHMARK(BM_Explosion)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
