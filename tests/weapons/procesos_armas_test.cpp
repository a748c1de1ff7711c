// Shooting across separate runs of the program: the host's player stands still holding a rifle
// it took; a client turns to it and holds fire with its starting rifle until it dies. Both sides
// see the death, and the host drops what it carried.
#include "../match/programa.hpp"

#include <string>

namespace {

class ProcesosArmas : public rf::prueba::Programa {};

TEST_F(ProcesosArmas, AClientShootsTheHostsPlayerToDeathWithTheStartingRifle) {
  const std::string ip = "127.0.0.87";
  const std::string sala = "Canvas - MasterCanvas/View - salaEspera";
  // Each program runs as fast as it can: the host moves once it sees the client armed, and its
  // pick-up, seen by the client, says that it stands where it will be shot.
  // The host stays until the client, having seen the death, has left.
  const std::string host = guion("host.txt", "host\nwaitfor hurt: 0 from player 2 to player 1 60\nclick " + sala +
                                                 "/lista/mapas/hangar\nclick " + sala +
                                                 "/Button - iniciarPartida\nwaitfor player 2 holds m4 60\nteleport 0 1 -20\n"
                                                 "wait 1\ngive ak47\nwaitfor death: player 1 60\nweapons\n"
                                                 "waitfor client disconnected: connection 1 60\nquit\n");
  const std::string cliente = guion("cliente.txt", "join " + ip +
                                                       "\nwaitfor popup: conectado 60\nhurt 1 0\n"
                                                       "waitfor player 2 equips m4 60\nteleport 0 1 -30\n"
                                                       "waitfor player 1 holds ak47 60\nwait 1\n"
                                                       "aim 1\npress Disparar\nwaitfor death: player 1 60\n"
                                                       "release Disparar\nweapons\nquit\n");
  FILE* h = lanzar("--cheats --ip " + ip + " --exec '" + host + "'", "host");
  ASSERT_NE(h, nullptr);
  std::string salidaHost, salidaCliente;
  ASSERT_TRUE(leerHasta(h, "server started on " + ip + ":7864", salidaHost)) << salidaHost;
  FILE* c = lanzar("--cheats --ip " + ip + " --exec '" + cliente + "'", "cliente");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(terminar(h, salidaHost), 0) << salidaHost;
  EXPECT_EQ(terminar(c, salidaCliente), 0) << salidaCliente;
  EXPECT_TRUE(imprimio(salidaHost, 1, "death: player 1")) << salidaHost;
  EXPECT_TRUE(imprimio(salidaCliente, 1, "death: player 1")) << salidaCliente;
  EXPECT_TRUE(imprimio(salidaHost, 1, "weapons: hand=none other=none")) << salidaHost;
  EXPECT_TRUE(imprimio(salidaCliente, 1, "weapons: hand=m4 id=1200 mag=[0-9]+/30 reserve=120 other=none")) << salidaCliente;
  EXPECT_FALSE(imprimio(salidaHost, 1, "waitfor .* timed out .*")) << salidaHost;
  EXPECT_FALSE(imprimio(salidaCliente, 1, "waitfor .* timed out .*")) << salidaCliente;
}

}  // namespace
