// Shooting across separate runs of the program. A client holds fire at the host's player with its
// starting rifle until it dies: both sides see the death, and the host drops what it carried. A
// client fires once: both programs show that shot's muzzle relay, bullet and impact once each.
#include "../match/programa.hpp"

#include <string>

namespace {

class ProcesosArmas : public rf::prueba::Programa {
protected:
  // The host's script up to its player standing at (0, 1, -20) with a rifle it took from the
  // ground: that pick-up, seen by the client in the map, says where it stands. Taken once its own
  // starting rifle is in hand, which would otherwise push it onto the back.
  static std::string hostEnElMapa() {
    return "host\nwaitfor hurt: 0 from player 2 to player 1 60\n" + empezarEn("hangar") +
           "waitfor rutina transportar 60\nwaitfor player 1 equips m4 60\nteleport 0 1 -20\nwait 1\ngive ak47\n";
  }
  // The client's script up to its view turned to the host's player from 10 units away, its own
  // rifle in hand: that comes after a round trip to the host, before or after the host's pick-up.
  static std::string clienteApuntando(const std::string& ip) {
    return "join " + ip +
           "\nwaitfor popup: conectado 60\nhurt 1 0\nwaitfor player 2 equips m4 60\n"
           "waitfor player 1 holds ak47 60\nwait 1\nteleport 0 1 -30\nwait 1\naim 1\n";
  }
};

TEST_F(ProcesosArmas, AClientShootsTheHostsPlayerToDeathWithTheStartingRifle) {
  const std::string ip = "127.0.0.181";
  // Either program may reach the map first. The host stays until the client, having seen the
  // death, has left.
  const std::string host = guion("host.txt", hostEnElMapa() + "waitfor death: player 1 60\n"
                                                              "weapons\nwaitfor client disconnected: connection 1 60\nquit\n");
  const std::string cliente = guion("cliente.txt", clienteApuntando(ip) + "weapons\npress Disparar\n"
                                                                          "waitfor death: player 1 60\nrelease Disparar\nweapons\nquit\n");
  const Salidas s = hostYCliente(ip, "--cheats --exec '" + host + "'", "--cheats --exec '" + cliente + "'");
  EXPECT_TRUE(imprimio(s.host, 1, "death: player 1")) << s.host;
  EXPECT_TRUE(imprimio(s.cliente, 1, "death: player 1")) << s.cliente;
  EXPECT_TRUE(imprimio(s.host, 1, "weapons: hand=none other=none")) << s.host;
  EXPECT_TRUE(imprimio(s.cliente, 1, "weapons: hand=m4 id=1200 mag=[0-9]+/30 reserve=120 other=none")) << s.cliente;
}

TEST_F(ProcesosArmas, OneShotIsRelayedOnceToBothPrograms) {
  const std::string ip = "127.0.0.221";
  // Held fire starts the frame after the press and the rifle fires every 0.11 s: a hold of
  // 0.05 s is one shot. After it the client asks for a pistol: commands keep their order, so when the host
  // hands it out it has relayed the shot, and when the client equips it it has the relays back.
  // The host stays until the client has left.
  const std::string host = guion("host.txt", hostEnElMapa() + "waitfor give: pistola 60\nshots\n"
                                                              "waitfor client disconnected: connection 1 60\nquit\n");
  const std::string cliente = guion("cliente.txt", clienteApuntando(ip) + "press Disparar\nwait 0.05\nrelease Disparar\ngive pistola\n"
                                                                          "waitfor player 2 equips pistola 60\nshots\nquit\n");
  const Salidas s = hostYCliente(ip, "--cheats --exec '" + host + "'", "--cheats --exec '" + cliente + "'");
  // The shooter made its own bullet; the host made one from the relay. The shot hit the host's
  // player: blood on the shooter's screen, 10 units ahead of it; on the host's own body, blood if
  // its view holds the spot, else only the sound.
  EXPECT_TRUE(imprimio(s.cliente, 1, "shots: player=2 muzzle=1 bullets=1 missiles=0 impacts=1 last-impact=sangre"))
      << s.cliente;
  EXPECT_TRUE(imprimio(s.host, 1, "shots: player=2 muzzle=1 bullets=1 missiles=0 impacts=1 last-impact=(sangre|soloSonido)")) << s.host;
  for (const std::string* salida : {&s.host, &s.cliente}) {
    EXPECT_TRUE(imprimio(*salida, 1, "shots: player=1 muzzle=0 bullets=0 missiles=0 impacts=0 last-impact=none"))
        << *salida;
    EXPECT_EQ(veces(*salida, "shots: player="), 2) << *salida;
  }
}

}  // namespace
