// Vehicles across peers: a host and clients as worlds in one process over ENet on loopback.
// Boarding hands the vehicle's authority to the driver's connection, whose peer alone runs its
// physics; leaving keeps it there; a vehicle left alone goes back to where it started; a
// driver's lost connection takes the vehicle away and the host puts a fresh one back.
#include "partida_vehiculos.hpp"

#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"

namespace rf {
namespace {

using prueba::MundoMenu;

class VehiculosRed : public prueba::PartidaVehiculos {
protected:
  static std::uint32_t conexionDe(MundoMenu& host, std::uint32_t jugadorId) {
    return jugador(host, jugadorId).getComponent<NetworkIdentity>()->ownerConnection();
  }
  static std::uint32_t autoridadEn(MundoMenu& host, std::uint32_t vehiculoId) {
    return veh(host, vehiculoId).identity()->ownerConnection();
  }
};

TEST_F(VehiculosRed, BoardingMovesAuthorityToTheDriverAndTheOthersFollowItsPhysics) {
  partida("127.0.0.235", 2);
  MundoMenu& host = pares[0];
  MundoMenu& a = pares[1];
  MundoMenu& b = pares[2];
  const std::uint32_t carro = primero(host, "car"), idA = idJugador(a);
  const Vec3 inicio = veh(host, carro).transform().position();
  subirYEsperar(a, carro);

  EXPECT_EQ(autoridadEn(host, carro), conexionDe(host, idA));
  EXPECT_TRUE(veh(a, carro).TieneAutoridad);
  EXPECT_FALSE(kinematico(veh(a, carro)));
  for (MundoMenu* m : {&host, &b}) {
    EXPECT_FALSE(veh(*m, carro).TieneAutoridad);
    EXPECT_TRUE(kinematico(veh(*m, carro)));
    EXPECT_FALSE(jugador(*m, idA).transform().find("cuerpo")->gameObject().activeSelf());
  }
  // The driver's body waits far above; its own cameras are off and the car's is on.
  EXPECT_GT(red(a).jugador->transform().position().y, 9000);
  EXPECT_FALSE(red(a).CamaraJugador->enabled());
  ASSERT_TRUE(cv(a).camaraVehiculo);
  EXPECT_TRUE(cv(a).camaraVehiculo->activeInHierarchy());
  EXPECT_TRUE(red(a).CanvasCarro->activeSelf());
  EXPECT_FALSE(red(a).Canvas->activeSelf());

  a.world.service<Input>().pressButton("Adelante", "test");
  pasar(3);
  a.world.service<Input>().releaseButton("Adelante", "test");
  const Vec3 alli = veh(a, carro).transform().position();
  EXPECT_GT(math::distance(alli, inicio), 10);
  pasar(0.3);
  for (MundoMenu* m : {&host, &b}) {
    // Shown a moment behind the driver's peer, as any replicated pose.
    EXPECT_LT(math::distance(veh(*m, carro).transform().position(), veh(a, carro).transform().position()), 2.5f);
    // The wheels turn on the other peers from the driver's reports.
    auto* c = dynamic_cast<Carro*>(&veh(*m, carro));
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->currentSpeed, 1);
    EXPECT_NE(c->llanta3->transform().localRotation(), math::identity());
  }

  // Leaving keeps the authority with the last driver; the player stands beside the car again.
  pasar(8);
  for (MundoMenu* m : {&host, &b})
    EXPECT_LT(math::distance(veh(*m, carro).transform().position(), veh(a, carro).transform().position()), 0.3f);
  bajarYEsperar(a, carro);
  pasar(0.5);
  EXPECT_EQ(autoridadEn(host, carro), conexionDe(host, idA));
  EXPECT_TRUE(veh(a, carro).TieneAutoridad);
  EXPECT_EQ(veh(b, carro).IdAutoridadJugador, idA);
  const Vec3 coche = veh(a, carro).transform().position();
  EXPECT_LT(math::distance(red(a).jugador->transform().position(), coche), 4.0f);
  EXPECT_TRUE(red(a).CamaraJugador->enabled());
  EXPECT_TRUE(red(a).Canvas->activeSelf());
  EXPECT_FALSE(red(a).CanvasCarro->activeSelf());
  for (MundoMenu* m : {&host, &b}) {
    EXPECT_TRUE(jugador(*m, idA).transform().find("cuerpo")->gameObject().activeSelf());
    EXPECT_LT(math::distance(jugador(*m, idA).transform().position(), coche), 4.0f);
  }
}

TEST_F(VehiculosRed, TwoPlayersPressingEquiparAtOnceLeaveOneDriverAndTheOtherOnFoot) {
  partida("127.0.0.236", 2);
  MundoMenu& host = pares[0];
  MundoMenu& a = pares[1];
  MundoMenu& b = pares[2];
  const std::uint32_t carro = primero(host, "car");
  subir(a, carro);
  subir(b, carro);
  ASSERT_TRUE(hasta([&] { return todos([&](MundoMenu& m) { return veh(m, carro).Equipado; }); }));
  pares.correr(60);
  const std::uint32_t conductor = veh(host, carro).IdAutoridadJugador;
  MundoMenu& gana = conductor == idJugador(a) ? a : b;
  MundoMenu& pierde = conductor == idJugador(a) ? b : a;
  EXPECT_TRUE(cv(gana).manejandoVehiculo());
  EXPECT_FALSE(cv(pierde).manejandoVehiculo());
  EXPECT_TRUE(red(pierde).CamaraJugador->enabled());
  EXPECT_FALSE(cv(pierde).VehiculoEquipadoPorAlguien);
  EXPECT_TRUE(todos([&](MundoMenu& m) { return veh(m, carro).IdAutoridadJugador == conductor; }));
  EXPECT_EQ(host.count("already driven by"), 1);
  // The one who lost never drove: it does not take the car from the driver by leaving.
  cv(pierde).BajarseVehiculo();
  pares.correr(60);
  EXPECT_TRUE(todos([&](MundoMenu& m) { return veh(m, carro).Equipado; }));
}

// A client says when a change of driver has reached it, once, in the words the host decided it
// with; a new driver's id comes a moment after its Equipado and must not name the last one again.
TEST_F(VehiculosRed, EachClientSaysOnceWhenAChangeOfDriverReachesIt) {
  partida("127.0.0.234", 2);
  MundoMenu& host = pares[0];
  MundoMenu& a = pares[1];
  MundoMenu& b = pares[2];
  const std::uint32_t carro = primero(host, "car"), idA = idJugador(a), idB = idJugador(b);
  const std::string v = "vehicles: " + std::to_string(carro);
  subirYEsperar(a, carro);
  bajarYEsperar(a, carro);
  subirYEsperar(b, carro);
  pasar(0.5);
  for (MundoMenu* m : {&a, &b}) {
    EXPECT_EQ(m->count(v + " driven by player " + std::to_string(idA)), 1);
    EXPECT_EQ(m->count(v + " left by player " + std::to_string(idA)), 1);
    EXPECT_EQ(m->count(v + " driven by player " + std::to_string(idB)), 1);
  }
  // The host has its own lines only.
  EXPECT_EQ(host.count(v + " driven by player " + std::to_string(idA) + " (connection"), 1);
  EXPECT_EQ(host.count(v + " driven by player " + std::to_string(idA)), 1);
  EXPECT_EQ(host.count(v + " left by player " + std::to_string(idA)), 1);
}

TEST_F(VehiculosRed, ALeftVehicleReturnsAfter120sUnlessBoardedAgain) {
  partida("127.0.0.237", 1);
  MundoMenu& host = pares[0];
  MundoMenu& a = pares[1];
  const std::uint32_t carro = primero(host, "car");
  vehiculo& suyo = veh(a, carro);
  const Vec3 inicio = suyo.posicionInicial;
  subirYEsperar(a, carro);
  a.world.service<Input>().pressButton("Adelante", "test");
  pasar(2);
  a.world.service<Input>().releaseButton("Adelante", "test");
  pasar(10);  // rolled to a stop
  bajarYEsperar(a, carro);
  const Vec3 dejado = suyo.transform().position();
  ASSERT_GT(math::distance(dejado, inicio), 5);

  // Boarded again before the time is up: it stays where it is.
  pasar(60);
  EXPECT_LT(math::distance(suyo.transform().position(), dejado), 0.5f);
  subirYEsperar(a, carro);
  EXPECT_FALSE(suyo.reinicioPendiente());
  pasar(70);
  EXPECT_LT(math::distance(suyo.transform().position(), dejado), 0.5f);

  // Left alone for the whole 120 s: back where it started, on both peers.
  bajarYEsperar(a, carro);
  pasar(115);
  EXPECT_GT(math::distance(suyo.transform().position(), inicio), 5);
  pasar(6);
  EXPECT_LT(math::distance(suyo.transform().position(), inicio), 0.3f);
  pasar(1);
  EXPECT_LT(math::distance(veh(host, carro).transform().position(), inicio), 0.5f);
}

TEST_F(VehiculosRed, ADriversLostConnectionReplacesTheVehicleOnEveryPeer) {
  partida("127.0.0.238", 2);
  MundoMenu& host = pares[0];
  MundoMenu& a = pares[1];
  MundoMenu& b = pares[2];
  const std::uint32_t carro = primero(host, "car");
  const Vec3 inicio = veh(host, carro).posicionInicial;
  std::uint32_t ultimo = 0;
  for (vehiculo* v : vehiculos(host)) ultimo = std::max(ultimo, v->netId());
  subirYEsperar(a, carro);
  a.world.service<Input>().pressButton("Adelante", "test");
  pasar(2);
  red(a).Desconectar();
  auto nuevo = [&](MundoMenu& m) {
    for (vehiculo* v : vehiculos(m))
      if (v->netId() > ultimo && std::string(v->tipo()) == "car") return v;
    return static_cast<vehiculo*>(nullptr);
  };
  ASSERT_TRUE(hasta([&] { return nuevo(host) && nuevo(b); }));
  for (MundoMenu* m : {&host, &b}) {
    EXPECT_EQ(vehiculos(*m).size(), 3u);
    EXPECT_LT(math::distance(nuevo(*m)->transform().position(), inicio), 0.3f);
    EXPECT_FALSE(nuevo(*m)->Equipado);
  }
  EXPECT_THROW(veh(b, carro), std::runtime_error);
  EXPECT_EQ(host.count("is replaced"), 1);

  // A client that drove nothing, and then the host itself, leave: nothing is replaced.
  red(b).Desconectar();
  pasar(2);
  host.world.quit();
  EXPECT_EQ(host.count("is replaced"), 1);
}

TEST_F(VehiculosRed, CommandsFromAPeerThatHasJustLostTheAuthorityAreDroppedQuietly) {
  partida("127.0.0.239", 2);
  MundoMenu& host = pares[0];
  MundoMenu& a = pares[1];
  MundoMenu& b = pares[2];
  const std::uint32_t carro = primero(host, "car");
  subirYEsperar(a, carro);
  bajarYEsperar(a, carro);
  subirYEsperar(b, carro);
  // A's copy still sends what a driver sends, and a pose of its own.
  auto* suyo = dynamic_cast<Carro*>(&veh(a, carro));
  ASSERT_NE(suyo, nullptr);
  for (int i = 0; i < 20; ++i) {
    suyo->command(&Carro::CmdTransmitirRotacionYAudio, math::identity(), math::identity(), math::identity(),
                  math::identity(), 1.5f, 77.0f);
    pares.correr(1);
  }
  pares.correr(30);
  // Dropped with one line for the lot, never applied, and the connection stays.
  EXPECT_NE(dynamic_cast<Carro&>(veh(host, carro)).currentSpeed, 77.0f);
  EXPECT_LE(host.count("not its owner"), 1);
  EXPECT_EQ(host.count("Closed"), 0);
  EXPECT_TRUE(a.world.service<NetworkSystem>().isConnectedClient());
  EXPECT_TRUE(todos([&](MundoMenu& m) { return veh(m, carro).IdAutoridadJugador == idJugador(b); }));
}

}  // namespace
}  // namespace rf
