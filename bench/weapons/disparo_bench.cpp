// Firing across a match: a host and seven clients as worlds in this process over ENet on
// loopback, in the hangar, every player holding fire with its starting rifle aimed at the next
// one (shot rays, the damage command through the server and its client call to every peer).
// Victims are kept invincible so that nobody dies and the firing never stops. Figures: the
// host's frame, and the bytes per second the host sends each client, firing or not.
#include <benchmark/benchmark.h>

#include "../juego_bench.hpp"

#include "game_components.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/app/platform_modules.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/net/network_system.hpp"
#include "platform/ui/ui_service.hpp"
#include "player/VidaJugador.hpp"
#include "player/Vista.hpp"
#include "weapons/Arma.hpp"
#include "weapons/ControladorArmas.hpp"

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kJugadores = 8;

using rf::bench::NullSink;
using rf::bench::registro;

struct Partida : rf::bench::PartidaBench {
  static rf::ControladorArmas* armas(rf::World& w) {
    rf::GameObject* j = red(w).jugador.get();
    return j ? j->getComponent<rf::ControladorArmas>() : nullptr;
  }

  explicit Partida(const std::string& ip) {
    reunir(kJugadores, ip);
    empezar("hangar");
    hasta(
        [&] {
          for (auto& w : mundos) {
            rf::ControladorArmas* c = armas(*w);
            if (!c || !c->armaPrincipal()) return false;
          }
          return true;
        },
        6000);
    // A ring in the open part of the hangar, each player turned to the next.
    std::vector<rf::Vec3> sitios;
    for (int i = 0; i < kJugadores; ++i) {
      const float a = 2 * rf::math::kPi * static_cast<float>(i) / kJugadores;
      sitios.push_back({8 * std::cos(a), 1, -28 + 8 * std::sin(a)});
    }
    for (int i = 0; i < kJugadores; ++i) red(*mundos[i]).jugador->transform().setPosition(sitios[i]);
    for (int i = 0; i < 30; ++i) paso();
    for (int i = 0; i < kJugadores; ++i) {
      rf::GameObject& j = *red(*mundos[i]).jugador;
      j.getComponent<rf::VidaJugador>()->tiempoInvencible = 1e9f;
      j.transform().find("root")->gameObject().getComponent<rf::Vista>()->MirarHacia(sitios[(i + 1) % kJugadores]);
    }
    for (int i = 0; i < 30; ++i) paso();
  }

  void fuego(bool activo) {
    for (auto& w : mundos) {
      if (activo)
        w->service<rf::Input>().pressButton("Disparar", "bench");
      else
        w->service<rf::Input>().releaseButton("Disparar", "bench");
    }
  }
  // The magazine never runs out: the measure is of firing, not of reloading. Returns the rounds
  // fired since the last call.
  int recargar() {
    int disparos = 0;
    for (auto& w : mundos)
      if (rf::ControladorArmas* c = armas(*w))
        if (rf::Arma* a = c->armaPrincipal()) {
          disparos += a->MunicionMaximaActual - a->MunicionActual;
          a->MunicionActual = a->MunicionMaximaActual;
        }
    return disparos;
  }
};

Partida& partida() {
  static Partida p("127.0.0.181");
  return p;
}

// The host's own frame while all eight fire (or none): the clients' frames are stepped outside
// the measure.
void BM_HostFrameWithEightPlayersFiring(benchmark::State& state) {
  Partida& p = partida();
  p.fuego(state.range(0) != 0);
  for (int i = 0; i < 10; ++i) p.paso();
  for (auto _ : state) {
    p.recargar();
    const auto t0 = std::chrono::steady_clock::now();
    p.host().step(kDt);
    const auto t1 = std::chrono::steady_clock::now();
    for (std::size_t i = 1; i < p.mundos.size(); ++i) p.mundos[i]->step(kDt);
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  p.fuego(false);
}
BENCHMARK(BM_HostFrameWithEightPlayersFiring)
    ->ArgName("firing")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Bytes the host sends to each client in a second of play, firing or not; the difference is what
// firing adds.
void BM_BytesPerClientWhileFiring(benchmark::State& state) {
  Partida& p = partida();
  p.fuego(state.range(0) != 0);
  for (int i = 0; i < 30; ++i) p.paso();
  p.recargar();
  const auto antes = p.host().service<rf::NetworkSystem>().stats();
  long disparos = 0;
  for (auto _ : state)
    for (int f = 0; f < 60; ++f) {
      p.paso();
      disparos += p.recargar();
    }
  const auto despues = p.host().service<rf::NetworkSystem>().stats();
  p.fuego(false);
  const double segundos = static_cast<double>(state.iterations());
  state.counters["bytes_per_s_per_client"] =
      static_cast<double>(despues.bytesSent - antes.bytesSent) / segundos / (kJugadores - 1);
  // Every shot that hits is a damage command the host receives.
  state.counters["messages_in_per_s"] =
      static_cast<double>(despues.messagesReceived - antes.messagesReceived) / segundos;
  state.counters["shots_per_s"] = static_cast<double>(disparos) / segundos;
}
BENCHMARK(BM_BytesPerClientWhileFiring)
    ->ArgName("firing")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
