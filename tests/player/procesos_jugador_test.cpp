// Damage across separate runs of the program: a client hurts its own player through a host
// started with --cheats; the death reaches the host, the player walks back, and the host sees it
// alive at full health. Zero-damage hurts mark the script's steps on the host.
#include "../match/programa.hpp"

#include <string>

namespace {

class ProcesosJugador : public rf::prueba::Programa {};

TEST_F(ProcesosJugador, AHurtThroughTheHostKillsAndThePlayerComesBack) {
  const std::string ip = "127.0.0.85";
  const std::string host = guion("host.txt", "host\nwaitfor hurt: 0 from player 2 to player 1 60\n" +
                                                 empezarEn("hangar") +
                                                 "waitfor death: player 2 60\n"
                                                 "waitfor hurt: 0 from player 2 to player 2 60\nstatus\nquit\n");
  // The client is in the waiting room with its player, then alive in the map, then back from
  // its death; it stays until the host leaves.
  const std::string cliente = guion("cliente.txt", "join " + ip +
                                                       "\nwaitfor popup: conectado 60\nhurt 1 0\n"
                                                       "waitfor rutina transportar 60\nhurt 2 110\n"
                                                       "waitfor death: player 2 60\nwaitfor rutina transportar 60\n"
                                                       "hurt 2 0\nwaitfor disconnected from the server 60\nquit\n");
  const Salidas s = hostYCliente(ip, "--cheats --exec '" + host + "'", "--exec '" + cliente + "'");
  EXPECT_TRUE(imprimio(s.host, 1, "hurt: 110 from player 2 to player 2")) << s.host;
  EXPECT_TRUE(imprimio(s.host, 1, "death: player 2")) << s.host;
  EXPECT_TRUE(imprimio(s.host, 1, "status: player 2 health=100 pos=.* state=alive pitch=.*")) << s.host;
  EXPECT_TRUE(imprimio(s.cliente, 1, "death: player 2")) << s.cliente;
}

// A client's turn across separate runs: the client drags its view in the map; the host's status
// shows that player's view turned as the client shows it. The host waits long enough for the
// client's walk from the waiting point to a spawn point and its drag.
TEST_F(ProcesosJugador, AClientsTurnReachesTheHost) {
  const std::string ip = "127.0.0.133";
  const std::string host = guion("host.txt", "host\nwaitfor client ready: connection 1 in salaEspera 60\n" +
                                                 empezarEn("hangar") +
                                                 "waitfor hurt: 0 from player 2 to player 1 60\n"
                                                 "wait 1\nstatus\nquit\n");
  // The client turns once it stands at its spawn point, lets its view be sent, then marks it with
  // a zero-damage hurt: commands keep their order, so the host has the turn when it sees the mark,
  // and its second of blending runs on its own clock.
  const std::string cliente = guion("cliente.txt", "join " + ip +
                                                       "\nwaitfor rutina transportar 60\nlook 0 -100\nwait 0.5\n"
                                                       "status\nhurt 1 0\nwaitfor disconnected from the server 60\nquit\n");
  const Salidas s = hostYCliente(ip, "--cheats --exec '" + host + "'", "--cheats --exec '" + cliente + "'");
  // Dragged down by 100 pixels at the default 0.2 degrees per pixel; the host shows it the same.
  EXPECT_TRUE(imprimio(s.cliente, 1, "status: player 2 .* pitch=20.0 yaw=.*")) << s.cliente;
  EXPECT_TRUE(imprimio(s.host, 1, "status: player 2 .* pitch=20.0 yaw=.*")) << s.host;
}

}  // namespace
