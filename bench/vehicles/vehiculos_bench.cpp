// Vehicles across a match: a host and ten clients as worlds in this process over ENet on
// loopback, in the hangar, eight clients driving cars round in circles and two flying
// helicopters, each vehicle simulated on its driver's peer and replicated to the others.
// Figures: the host's frame, and the bytes per second the host sends each client.
#include <benchmark/benchmark.h>

#include "../juego_bench.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/input/input.hpp"
#include "platform/net/network_system.hpp"
#include "platform/ui/ui_service.hpp"
#include "platform/vehicle/helicopter_flight.hpp"
#include "vehicles/ControladorVehiculos.hpp"
#include "vehicles/vehiculo.hpp"

#include <chrono>
#include <cstdio>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kCarros = 8, kHelicopteros = 2;
constexpr int kMundos = 1 + kCarros + kHelicopteros;

struct Partida : rf::bench::PartidaBench {
  static rf::ControladorVehiculos* cv(rf::World& w) {
    rf::GameObject* j = red(w).jugador.get();
    return j ? j->getComponent<rf::ControladorVehiculos>() : nullptr;
  }
  static std::vector<rf::vehiculo*> vehiculos(rf::World& w, const std::string& tipo) {
    std::vector<rf::vehiculo*> out;
    for (rf::vehiculo* v : w.findObjectsOfType<rf::vehiculo>(true))
      if (v->netId() != 0 && v->tipo() == tipo) out.push_back(v);
    return out;
  }
  explicit Partida(const std::string& ip) {
    // Ten clients: more than a match takes by default, so the host makes room.
    reunir(kMundos, ip);
    empezar("hangar");
    hasta([&] { return vehiculos(host(), "car").size() == 2 && cv(host()); }, 6000);
    // The map's two cars and helicopter, and more of each along the open south side.
    rf::ControladorVehiculos& anfitrion = *cv(host());
    for (int i = 0; i < kCarros - 2; ++i)
      anfitrion.CmdAparecerVehiculo(anfitrion.Carro, {-25.0f + 10.0f * static_cast<float>(i), 0, 35}, rf::math::identity());
    anfitrion.CmdAparecerVehiculo(anfitrion.Helicoptero, {35, 0.1f, 10}, rf::math::identity());
    hasta([&] {
      for (auto& w : mundos)
        if (vehiculos(*w, "car").size() != kCarros || vehiculos(*w, "helicopter").size() != kHelicopteros) return false;
      return true;
    }, 3000);
    // Each client boards its own vehicle and drives it: cars in circles, helicopters up.
    auto carros = vehiculos(host(), "car");
    auto helis = vehiculos(host(), "helicopter");
    for (int i = 0; i < kCarros + kHelicopteros; ++i) {
      rf::World& w = *mundos[static_cast<std::size_t>(i + 1)];
      const std::uint32_t id = i < kCarros ? carros[static_cast<std::size_t>(i)]->netId()
                                           : helis[static_cast<std::size_t>(i - kCarros)]->netId();
      for (rf::vehiculo* v : w.findObjectsOfType<rf::vehiculo>(true))
        if (v->netId() == id) {
          std::string porque;
          if (!cv(w)->IntentarSubirse(v->gameObject(), porque)) std::fprintf(stderr, "vehicle %u not boarded: %s\n", id, porque.c_str());
        }
      rf::Input& entrada = w.service<rf::Input>();
      if (i < kCarros) {
        entrada.pressButton("Adelante", "bench");
        entrada.pressButton("Derecha", "bench");
      } else {
        entrada.pressButton("Correr", "bench");
      }
    }
    for (int i = 0; i < 240; ++i) paso();
    // The helicopters stay up, hovering, instead of climbing on for ever.
    for (int i = kCarros + 1; i < kMundos; ++i) {
      rf::World& w = *mundos[static_cast<std::size_t>(i)];
      w.service<rf::Input>().releaseButton("Correr", "bench");
      for (rf::HelicopterFlight* f : w.findObjectsOfType<rf::HelicopterFlight>(true))
        if (f->getComponent<rf::vehiculo>()->TieneAutoridad) f->engineForce = f->hoverForce;
    }
  }
};

Partida& partida() {
  static Partida p("127.0.0.241");
  return p;
}

// The host's own frame: it simulates none of the vehicles, relays their poses and reports.
void BM_HostFrameWithTenDrivenVehicles(benchmark::State& state) {
  Partida& p = partida();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    p.host().step(kDt);
    const auto t1 = std::chrono::steady_clock::now();
    for (std::size_t i = 1; i < p.mundos.size(); ++i) p.mundos[i]->step(kDt);
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
BENCHMARK(BM_HostFrameWithTenDrivenVehicles)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A driver's own frame, which simulates its car.
void BM_DriverFrame(benchmark::State& state) {
  Partida& p = partida();
  for (auto _ : state) {
    p.host().step(kDt);
    const auto t0 = std::chrono::steady_clock::now();
    p.mundos[1]->step(kDt);
    const auto t1 = std::chrono::steady_clock::now();
    for (std::size_t i = 2; i < p.mundos.size(); ++i) p.mundos[i]->step(kDt);
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
BENCHMARK(BM_DriverFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Bytes the host sends each client in a second of play with the ten vehicles moving.
void BM_BytesPerClientWithTenDrivenVehicles(benchmark::State& state) {
  Partida& p = partida();
  const auto antes = p.host().service<rf::NetworkSystem>().stats();
  for (auto _ : state)
    for (int f = 0; f < 60; ++f) p.paso();
  const auto despues = p.host().service<rf::NetworkSystem>().stats();
  const double segundos = static_cast<double>(state.iterations());
  state.counters["bytes_per_s_per_client"] =
      static_cast<double>(despues.bytesSent - antes.bytesSent) / segundos / (kMundos - 1);
  state.counters["bytes_in_per_s"] = static_cast<double>(despues.bytesReceived - antes.bytesReceived) / segundos;
  // What the figures cover: the vehicles still driven at the end.
  double conducidos = 0;
  for (rf::vehiculo* v : p.host().findObjectsOfType<rf::vehiculo>(true))
    if (v->Equipado) ++conducidos;
  state.counters["driven"] = conducidos;
}
BENCHMARK(BM_BytesPerClientWithTenDrivenVehicles)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
