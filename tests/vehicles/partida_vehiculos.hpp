// A match on "hangar" for the vehicle tests: a host and its clients as worlds of this process
// over loopback, and ways to find each peer's copy of a vehicle or player.
#pragma once

#include "../match/mundo_juego.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/ui/ui_service.hpp"
#include "player/VidaJugador.hpp"
#include "vehicles/Carro.hpp"
#include "vehicles/ControladorVehiculos.hpp"
#include "vehicles/Helicoptero.hpp"

#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

namespace rf::prueba {

class PartidaVehiculos : public testing::Test {
protected:
  static AdministradorRed& red(MundoMenu& m) { return *m.world.findObjectOfType<AdministradorRed>(true); }
  template <class F>
  bool hasta(F&& cond, int frames = 3000) {
    return pares.hasta(std::forward<F>(cond), frames);
  }
  bool todos(const std::function<bool(MundoMenu&)>& cond) { return pares.todos(cond); }

  // Host and `clientes` clients in "hangar", its vehicles made.
  void partida(const std::string& ip, int clientes) {
    MundoMenu& host = pares.nuevo(ip, {{"cheats", "1"}});
    for (int i = 0; i < clientes; ++i) pares.nuevo(ip, {{"cheats", "1"}});
    red(host).StartHostGame();
    ASSERT_TRUE(hasta([&] { return host.world.activeSceneName() == "salaEspera" && red(host).jugador; }));
    for (std::size_t i = 1; i < pares.mundos.size(); ++i) red(pares[i]).JoinGame(ip);
    const std::size_t n = pares.mundos.size();
    ASSERT_TRUE(hasta([&] {
      return todos([n](MundoMenu& m) {
        return m.world.activeSceneName() == "salaEspera" && m.world.findGameObjectsWithTag("jugador").size() == n;
      });
    }));
    clic(host, "Canvas - MasterCanvas/View - salaEspera/lista/mapas/hangar");
    clic(host, "Canvas - MasterCanvas/View - salaEspera/Button - iniciarPartida");
    ASSERT_TRUE(hasta([&] { return todos([](MundoMenu& m) { return m.count("rutina transportar") == 1; }); }, 6000));
    ASSERT_TRUE(hasta([&] { return todos([](MundoMenu& m) { return vehiculos(m).size() == 3; }); }));
    for (auto& m : pares.mundos) red(*m).jugador->getComponent<VidaJugador>()->tiempoInvencible = 0;
    pares.correr(30);
  }
  static void clic(MundoMenu& m, const std::string& ruta) {
    GameObject* go = m.at(ruta);
    ASSERT_NE(go, nullptr) << ruta;
    std::string why;
    ASSERT_TRUE(m.world.service<UiService>().click(*go, why)) << ruta << ": " << why;
  }
  static std::vector<vehiculo*> vehiculos(MundoMenu& m) {
    std::vector<vehiculo*> out;
    for (vehiculo* v : m.world.findObjectsOfType<vehiculo>(true))
      if (v->netId() != 0) out.push_back(v);
    return out;
  }
  // This peer's copy of vehicle `id`.
  static vehiculo& veh(MundoMenu& m, std::uint32_t id) {
    for (vehiculo* v : vehiculos(m))
      if (v->netId() == id) return *v;
    throw std::runtime_error("no vehicle " + std::to_string(id));
  }
  // The first car and the helicopter, as the host made them from the map.
  static std::uint32_t primero(MundoMenu& m, const char* tipo) {
    for (vehiculo* v : vehiculos(m))
      if (std::string(v->tipo()) == tipo) return v->netId();
    throw std::runtime_error(std::string("no ") + tipo);
  }
  static ControladorVehiculos& cv(MundoMenu& m) { return *red(m).jugador->getComponent<ControladorVehiculos>(); }
  static std::uint32_t idJugador(MundoMenu& m) { return cv(m).netId(); }
  // This peer's copy of player `id`.
  static GameObject& jugador(MundoMenu& m, std::uint32_t id) {
    for (ControladorVehiculos* c : m.world.findObjectsOfType<ControladorVehiculos>(true))
      if (c->netId() == id) return c->gameObject();
    throw std::runtime_error("no player " + std::to_string(id));
  }
  static bool kinematico(vehiculo& v) { return v.rb && v.rb->isKinematic; }
  void subir(MundoMenu& m, std::uint32_t id) {
    std::string porque;
    ASSERT_TRUE(cv(m).IntentarSubirse(veh(m, id).gameObject(), porque)) << porque;
  }
  // Boards and waits until every peer knows who drives it.
  void subirYEsperar(MundoMenu& m, std::uint32_t id) {
    subir(m, id);
    const std::uint32_t quien = idJugador(m);
    ASSERT_TRUE(hasta([&] {
      return todos([&](MundoMenu& p) { return veh(p, id).Equipado && veh(p, id).IdAutoridadJugador == quien; });
    }));
    pares.correr(70);  // leaving is allowed a second after boarding
  }
  void bajarYEsperar(MundoMenu& m, std::uint32_t id) {
    cv(m).BajarseVehiculo();
    ASSERT_TRUE(hasta([&] { return !cv(m).manejandoVehiculo() && todos([&](MundoMenu& p) { return !veh(p, id).Equipado; }); }));
  }
  // Game time for every world, in steps of 1/30 s.
  void pasar(double segundos) {
    for (int i = 0; i < static_cast<int>(segundos * 30); ++i)
      for (auto& m : pares.mundos) m->world.step(1.0f / 30);
  }

  void TearDown() override {
    if (!HasFailure()) return;
    for (auto& m : pares.mundos)
      for (auto& l : m->log->lines) std::printf("%s\n", l.c_str());
  }

  Pares pares;
};

}  // namespace rf::prueba
