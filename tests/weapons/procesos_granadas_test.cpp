// A grenade across separate runs of the program: a client turns to the host's player and throws;
// both programs see the one throw and its one explosion, and each counts its own grenades.
#include "../match/programa.hpp"

#include <string>

namespace {

class ProcesosGranadas : public rf::prueba::Programa {};

TEST_F(ProcesosGranadas, AClientsThrowExplodesOnceInBothPrograms) {
  // Each program has its own clock, so either may see the explosion first: the host stays until
  // the client, having seen it and counted its grenades, has left (its status, watched, counts
  // one player; a wait for the disconnection itself could start after it).
  const std::string ip = "127.0.0.174";
  const std::string host = guion("host.txt", "host\nwaitfor hurt: 0 from player 2 to player 1 60\n" +
                                                 empezarEn("hangar") +
                                                 "waitfor player 2 holds m4 60\nteleport 0 1 -20\n"
                                                 "waitfor explosion: by 2 60\nwait 1\ngrenades\n"
                                                 "watch 0.25\nwaitfor players=1 60\nwatch 0\nquit\n");
  const std::string cliente = guion("cliente.txt", "join " + ip +
                                                       "\nwaitfor popup: conectado 60\nhurt 1 0\n"
                                                       "waitfor player 2 equips m4 60\nteleport 0 1 -14\nwait 1\n"
                                                       "aim 1\ngrenade throw\nwaitfor explosion: by 2 60\ngrenades\nquit\n");
  const Salidas s = hostYCliente(ip, "--cheats --exec '" + host + "'", "--cheats --exec '" + cliente + "'");
  for (const std::string* salida : {&s.host, &s.cliente}) {
    EXPECT_EQ(veces(*salida, "grenade: player 2 throws granadaLanzar"), 1) << *salida;
    EXPECT_EQ(veces(*salida, "explosion: by 2 at"), 1) << *salida;
  }
  EXPECT_TRUE(imprimio(s.host, 1, "grenades: player=1 kind=primary counts=1/1 .*")) << s.host;
  EXPECT_TRUE(imprimio(s.cliente, 1, "grenades: player=2 kind=primary counts=0/1 .*")) << s.cliente;
}

}  // namespace
