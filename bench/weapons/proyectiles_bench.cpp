// A 16-player firefight as the projectiles see it: a host and fifteen clients as worlds in this
// process over ENet on loopback, in the hangar, every player firing at the uzi's rate at the next
// one: the visible bullet, the impact and the muzzle effects relayed to every peer, bullets and
// impacts from the pool in flight everywhere. Figures: the host's frame, and the bytes per
// second the host sends each client.
#include <benchmark/benchmark.h>

#include "../juego_bench.hpp"

#include "game_components.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/app/platform_modules.hpp"
#include "platform/core/world.hpp"
#include "platform/net/network_manager.hpp"
#include "platform/net/network_system.hpp"
#include "platform/ui/ui_service.hpp"
#include "weapons/Arma.hpp"
#include "weapons/ControladorArmas.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kJugadores = 16;
constexpr int kFramesEntreDisparos = 4;  // the uzi's 0.06 s, at 60 frames a second

using rf::bench::PartidaBench;
rf::ControladorArmas* armas(rf::World& w) {
  rf::GameObject* j = PartidaBench::red(w).jugador.get();
  return j ? j->getComponent<rf::ControladorArmas>() : nullptr;
}

struct Tiroteo : PartidaBench {
  std::vector<rf::Vec3> sitios;
  int frame = 0;

  explicit Tiroteo(const std::string& ip) {
    reunir(kJugadores, ip);
    empezar("hangar");
    hasta([&] {
      for (auto& w : mundos)
        if (rf::ControladorArmas* c = armas(*w); !c || !c->armaPrincipal()) return false;
      return true;
    }, 6000);
    for (int i = 0; i < kJugadores; ++i) {
      const float a = 2 * rf::math::kPi * static_cast<float>(i) / kJugadores;
      sitios.push_back({12 * std::cos(a), 1, -28 + 12 * std::sin(a)});
      if (rf::GameObject* j = red(*mundos[i]).jugador.get()) j->transform().setPosition(sitios[i]);
    }
    for (int i = 0; i < 60; ++i) paso();
    int armados = 0;
    for (auto& w : mundos) armados += armas(*w) && armas(*w)->armaPrincipal();
    std::printf("firefight: %d of %d players armed, %zu in the host's map %s\n", armados, kJugadores,
                mundos[0]->findGameObjectsWithTag("jugador").size(), mundos[0]->activeSceneName().c_str());
  }

  // Every player's shot of this frame, if its interval is up.
  void disparar() {
    if (frame++ % kFramesEntreDisparos != 0) return;
    for (int i = 0; i < kJugadores; ++i) {
      rf::ControladorArmas* c = armas(*mundos[i]);
      if (!c || !c->armaPrincipal()) continue;
      const rf::Vec3 desde = sitios[i] + rf::Vec3{0, 1.6f, 0};
      const rf::Vec3 blanco = sitios[(i + 1) % kJugadores] + rf::Vec3{0, 1, 0};
      c->DispararBala(desde, rf::math::lookRotation(blanco - desde), blanco, rf::nombreArma::uzi);
      c->Hit(blanco, rf::math::identity(), "concreto");
      c->EfectosDisparo(c->armaPrincipal()->id, desde, blanco);
    }
  }
};

Tiroteo& tiroteo() {
  static Tiroteo t("127.0.0.182");
  return t;
}

void BM_HostFrameIn16PlayerFirefight(benchmark::State& state) {
  Tiroteo& t = tiroteo();
  for (int i = 0; i < 60; ++i) {
    t.disparar();
    t.paso();
  }
  for (auto _ : state) {
    t.disparar();
    const auto t0 = std::chrono::steady_clock::now();
    t.mundos[0]->step(kDt);
    const auto t1 = std::chrono::steady_clock::now();
    for (std::size_t i = 1; i < t.mundos.size(); ++i) t.mundos[i]->step(kDt);
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
BENCHMARK(BM_HostFrameIn16PlayerFirefight)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BytesPerClientIn16PlayerFirefight(benchmark::State& state) {
  Tiroteo& t = tiroteo();
  const auto antes = t.mundos[0]->service<rf::NetworkSystem>().stats();
  for (auto _ : state)
    for (int f = 0; f < 60; ++f) {
      t.disparar();
      t.paso();
    }
  const auto despues = t.mundos[0]->service<rf::NetworkSystem>().stats();
  const double segundos = static_cast<double>(state.iterations());
  state.counters["bytes_per_s_per_client"] =
      static_cast<double>(despues.bytesSent - antes.bytesSent) / segundos / (kJugadores - 1);
}
BENCHMARK(BM_BytesPerClientIn16PlayerFirefight)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
