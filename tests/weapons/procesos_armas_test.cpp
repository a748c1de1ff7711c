// Shooting across separate runs of the program: the host's player stands still holding a rifle
// it took; a client turns to it and holds fire with its starting rifle until it dies. Both sides
// see the death, and the host drops what it carried.
#include "../match/programa.hpp"

#include <string>

namespace {

class ProcesosArmas : public rf::prueba::Programa {};

TEST_F(ProcesosArmas, AClientShootsTheHostsPlayerToDeathWithTheStartingRifle) {
  const std::string ip = "127.0.0.181";
  const std::string sala = "Canvas - MasterCanvas/View - salaEspera";
  // Each program runs as fast as it can, and either may reach the map first: the host moves once
  // it has walked in, then takes a rifle from the ground; that pick-up, seen by the client in the
  // map, says that the host stands where it will be shot. The host stays until the client, having
  // seen the death, has left.
  const std::string host = guion("host.txt", "host\nwaitfor hurt: 0 from player 2 to player 1 60\nclick " + sala +
                                                 "/lista/mapas/hangar\nclick " + sala +
                                                 "/Button - iniciarPartida\nwaitfor rutina transportar 60\n"
                                                 "teleport 0 1 -20\nwait 1\ngive ak47\nwaitfor death: player 1 60\n"
                                                 "weapons\nwaitfor client disconnected: connection 1 60\nquit\n");
  // The client's own rifle comes at most a few seconds after it reached the map.
  const std::string cliente = guion("cliente.txt", "join " + ip +
                                                       "\nwaitfor popup: conectado 60\nhurt 1 0\n"
                                                       "waitfor player 1 holds ak47 60\nwait 8\nteleport 0 1 -30\n"
                                                       "wait 1\naim 1\nweapons\npress Disparar\n"
                                                       "waitfor death: player 1 60\nrelease Disparar\nweapons\n"
                                                       "waitfor disconnected from the server 60\nquit\n");
  FILE* h = lanzar("--cheats --ip " + ip + " --exec '" + host + "'", "host");
  ASSERT_NE(h, nullptr);
  std::string salidaHost, salidaCliente;
  ASSERT_TRUE(leerHasta(h, "server started on " + ip + ":7958", salidaHost)) << salidaHost;
  FILE* c = lanzar("--cheats --ip " + ip + " --exec '" + cliente + "'", "cliente");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(terminar(h, salidaHost), 0) << salidaHost;
  EXPECT_EQ(terminar(c, salidaCliente), 0) << salidaCliente;
  EXPECT_TRUE(imprimio(salidaHost, 1, "death: player 1")) << salidaHost;
  EXPECT_TRUE(imprimio(salidaCliente, 1, "death: player 1")) << salidaCliente;
  EXPECT_TRUE(imprimio(salidaHost, 1, "weapons: hand=none other=none")) << salidaHost;
  EXPECT_TRUE(imprimio(salidaCliente, 1, "weapons: hand=m4 id=1200 mag=[0-9]+/30 reserve=120 other=none"))
      << salidaCliente;
  EXPECT_FALSE(imprimio(salidaHost, 1, "waitfor .* timed out .*")) << salidaHost;
  EXPECT_FALSE(imprimio(salidaCliente, 1, "waitfor .* timed out .*")) << salidaCliente;
}

}  // namespace
