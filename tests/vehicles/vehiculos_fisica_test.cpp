// Driving and flying on the peer that holds the vehicle: the car on the hangar's flat floor
// accelerates, steers and brakes within what its template promises; the helicopter climbs,
// hovers and comes down when nobody flies it; missiles keep their wait; a vehicle that falls off
// the map kills its driver and is back where it started on every peer.
#include "partida_vehiculos.hpp"

#include "platform/input/input.hpp"
#include "platform/ui/image.hpp"
#include "platform/vehicle/car_physics.hpp"
#include "platform/vehicle/helicopter_flight.hpp"
#include "vehicles/LanzaMisilHelicoptero.hpp"

#include <cmath>

namespace rf {
namespace {

using prueba::MundoMenu;

class VehiculosFisica : public prueba::PartidaVehiculos {
protected:
  void mantener(MundoMenu& m, const char* boton, double segundos) {
    m.world.service<Input>().pressButton(boton, "test");
    pasar(segundos);
    m.world.service<Input>().releaseButton(boton, "test");
  }
  static float rumbo(const vehiculo& v) {
    const Vec3 f = v.transform().forward();
    return std::atan2(f.x, f.z) * 57.29578f;
  }
};

TEST_F(VehiculosFisica, TheCarAcceleratesSteersAndBrakesOnFlatGround) {
  partida("127.0.0.240", 0);
  MundoMenu& host = pares[0];
  const std::uint32_t carro = primero(host, "car");
  vehiculo& v = veh(host, carro);
  subirYEsperar(host, carro);
  CarPhysics& fisica = *v.getComponent<CarPhysics>();

  auto& coche = dynamic_cast<Carro&>(v);
  ASSERT_TRUE(coche.correrUIimg);
  mantener(host, "Adelante", 3);
  const float rapido = fisica.currentSpeed();
  EXPECT_GT(rapido, 30);  // km/h after 3 s of throttle
  EXPECT_LE(rapido, fisica.maxSpeed + 1);
  EXPECT_GT(v.velocidadActual(), 30);
  // Past 50 the driver's run indicator shows.
  host.world.service<Input>().pressButton("Adelante", "test");
  ASSERT_TRUE(hasta([&] { return coche.currentSpeed > Carro::kVelocidadIndicador; }, 600));
  pasar(0.2);
  EXPECT_TRUE(coche.correrUIimg->enabled());
  host.world.service<Input>().releaseButton("Adelante", "test");

  // Right while rolling: the heading turns clockwise (towards +x from +z).
  const float antes = rumbo(v);
  host.world.service<Input>().pressButton("Adelante", "test");
  mantener(host, "Derecha", 1);
  host.world.service<Input>().releaseButton("Adelante", "test");
  float giro = rumbo(v) - antes;
  if (giro > 180) giro -= 360;
  if (giro < -180) giro += 360;
  EXPECT_GT(giro, 10);

  // "Atras" brakes before it reverses.
  const float frenando = fisica.currentSpeed();
  mantener(host, "Atras", 1.5);
  EXPECT_LT(fisica.forwardSpeed(), frenando / 2);
  // Nothing held: it rolls to a stop on its own.
  pasar(8);
  EXPECT_LT(fisica.currentSpeed(), 2);
  EXPECT_FALSE(coche.correrUIimg->enabled());
}

TEST_F(VehiculosFisica, TheHelicopterClimbsHoversAndComesDownWhenNobodyFliesIt) {
  partida("127.0.0.241", 0);
  MundoMenu& host = pares[0];
  const std::uint32_t heli = primero(host, "helicopter");
  vehiculo& v = veh(host, heli);
  HelicopterFlight& vuelo = *v.getComponent<HelicopterFlight>();
  const float suelo = v.transform().position().y;
  subirYEsperar(host, heli);

  mantener(host, "Correr", 10);  // a little more force every frame
  EXPECT_GT(vuelo.engineForce, vuelo.hoverForce);
  pasar(3);
  const float alto = v.transform().position().y;
  EXPECT_GT(alto, suelo + 3);

  // At the hover force it stays at about the same height.
  vuelo.engineForce = vuelo.hoverForce;
  pasar(8);  // the climb dies away in the air's drag
  const float a1 = v.transform().position().y;
  pasar(2);
  EXPECT_NEAR(v.transform().position().y, a1, 1.0f);

  // The stick forward flies it forward.
  const Vec3 aqui = v.transform().position();
  host.world.service<Input>().setStick({0, 1});
  pasar(3);
  host.world.service<Input>().setStick({0, 0});
  const Vec3 alla = v.transform().position();
  EXPECT_GT(std::hypot(alla.x - aqui.x, alla.z - aqui.z), 5);

  // Out of the pilot's hands the engine dies away and it sinks back to the ground.
  bajarYEsperar(host, heli);
  pasar(1);
  EXPECT_LT(vuelo.engineForce, vuelo.hoverForce);
  pasar(15);
  EXPECT_NEAR(vuelo.engineForce, 0, 1e-3f);
  EXPECT_LT(v.transform().position().y, suelo + 1);
}

TEST_F(VehiculosFisica, MissilesKeepTheirTenSecondWaitOnEveryPeer) {
  partida("127.0.0.242", 1);
  MundoMenu& host = pares[0];
  MundoMenu& a = pares[1];
  const std::uint32_t heli = primero(host, "helicopter");
  subirYEsperar(a, heli);
  const std::string linea = "missile: from helicopter " + std::to_string(heli) + " by " + std::to_string(idJugador(a));
  mantener(a, "Disparar", 25);
  pasar(1);
  EXPECT_TRUE(todos([&](MundoMenu& m) { return m.count(linea) == 3; }));  // at 0, 10 and 20 s
  auto& lanza = *veh(a, heli).getComponent<LanzaMisilHelicoptero>();
  EXPECT_FALSE(lanza.puedeLanzarMisil);  // the third one's wait is still running
  // A pilot's peer that ignores the wait is held to it by the server.
  lanza.command(&LanzaMisilHelicoptero::CmdLanzarMisil, idJugador(a), veh(a, heli).transform().position());
  pasar(1);
  EXPECT_TRUE(todos([&](MundoMenu& m) { return m.count(linea) == 3; }));
  EXPECT_EQ(host.count("another missile came less than 10 s ago"), 1);
  // And nobody fires in another's name.
  pasar(10);
  lanza.command(&LanzaMisilHelicoptero::CmdLanzarMisil, idJugador(host), veh(a, heli).transform().position());
  pasar(1);
  EXPECT_EQ(host.count("does not fly it"), 1);
}

TEST_F(VehiculosFisica, AFallOffTheMapKillsTheDriverAndBringsTheVehicleBack) {
  partida("127.0.0.243", 1);
  MundoMenu& host = pares[0];
  MundoMenu& a = pares[1];
  const std::uint32_t carro = primero(host, "car");
  vehiculo& suyo = veh(a, carro);
  const Vec3 inicio = suyo.posicionInicial;
  subirYEsperar(a, carro);
  suyo.transform().setPosition({0, -40, -60});
  const std::string muerte = "death: player " + std::to_string(idJugador(a));
  ASSERT_TRUE(hasta([&] { return a.count(muerte) == 1; }));
  pasar(1);
  EXPECT_FALSE(cv(a).manejandoVehiculo());
  for (MundoMenu* m : {&host, &a}) {
    EXPECT_LT(math::distance(veh(*m, carro).transform().position(), inicio), 0.5f);
    EXPECT_FALSE(veh(*m, carro).Equipado);
  }
  EXPECT_EQ(a.count("fell off the map"), 1);
}

}  // namespace
}  // namespace rf
