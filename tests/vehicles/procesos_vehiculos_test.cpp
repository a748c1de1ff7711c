// A car across separate runs of the program: a client boards a car, drives it some 50 m and
// gets off; the host, which never simulated it, sees it standing where the client left it.
#include "../match/programa.hpp"

#include <regex>
#include <sstream>
#include <string>

namespace {

class ProcesosVehiculos : public rf::prueba::Programa {};

// The last "vehicle: 2 car ..." line of a peer: its driver, authority and position.
struct Linea {
  bool hallada = false;
  std::string conductor, autoridad;
  float x = 0, y = 0, z = 0;
};

Linea ultima(const std::string& salida, const std::string& marca) {
  const std::regex re("\\] vehicle: 3 car driver=(\\w+) authority=(\\w+) pos=\\((-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\\) "
                      "speed=[0-9.]+$");
  Linea l;
  std::istringstream in(salida);
  bool despues = marca.empty();
  for (std::string s; std::getline(in, s);) {
    if (s.find(marca) != std::string::npos) despues = true;
    std::smatch m;
    if (despues && std::regex_search(s, m, re)) {
      l = {true, m[1], m[2], std::stof(m[3]), std::stof(m[4]), std::stof(m[5])};
    }
  }
  return l;
}

TEST_F(ProcesosVehiculos, TheHostSeesTheCarWhereTheClientLeftIt) {
  const std::string ip = "127.0.0.244";
  // Each peer runs its game clock as fast as it gets the processor, so the scripts wait for what
  // the other peer does, never for a time: the client drives once its boarding is granted, marks
  // its last listing with a zero hurt, and stays until the host, having listed, leaves.
  const std::string host = guion("host.txt", "host\nwaitfor hurt: 0 from player 2 to player 1 60\n" +
                                                 empezarEn("hangar") +
                                                 "waitfor vehicles: 3 left by player 2 90\n"
                                                 "waitfor hurt: 0 from player 2 to player 1 60\n"
                                                 "wait 2\nvehicles\necho host listed\nquit\n");
  // Down the hangar's south side, from x = -22 towards +x.
  const std::string cliente = guion("cliente.txt", "join " + ip +
                                                       "\nwaitfor popup: conectado 60\nhurt 1 0\n"
                                                       "waitfor vehicles: 5 helicopter ready 60\nwait 1\nboard 3\n"
                                                       "waitfor vehicles: 3 driven by player 2 60\nwait 1.5\n"
                                                       "press Adelante\nwait 4.6\nrelease Adelante\npress Atras\nwait 1.5\n"
                                                       "release Atras\nwait 2\nvehicles\nleave\n"
                                                       "waitfor vehicles: 3 left by player 2 60\nvehicles\n"
                                                       "echo client left the car\nhurt 1 0\n"
                                                       "waitfor disconnected from the server 90\nquit\n");
  FILE* h = lanzar("--cheats --ip " + ip + " --exec '" + host + "'", "host");
  ASSERT_NE(h, nullptr);
  std::string salidaHost, salidaCliente;
  ASSERT_TRUE(leerHasta(h, "server started on " + ip + ":8021", salidaHost)) << salidaHost;
  FILE* c = lanzar("--cheats --ip " + ip + " --exec '" + cliente + "'", "cliente");
  ASSERT_NE(c, nullptr);
  const std::vector<int> estados = terminarTodos({{h, &salidaHost}, {c, &salidaCliente}});
  EXPECT_EQ(estados[0], 0) << salidaHost;
  EXPECT_EQ(estados[1], 0) << salidaCliente;

  const Linea dejado = ultima(salidaCliente, "");
  const Linea visto = ultima(salidaHost, "");
  ASSERT_TRUE(dejado.hallada) << salidaCliente;
  ASSERT_TRUE(visto.hallada) << salidaHost;
  EXPECT_EQ(dejado.conductor, "none");
  EXPECT_EQ(visto.conductor, "none");
  EXPECT_EQ(visto.autoridad, "1");  // the client's connection keeps it
  EXPECT_GT(dejado.x - -22.0f, 40) << salidaCliente;  // about 50 m driven
  EXPECT_NEAR(visto.x, dejado.x, 1.0f) << salidaHost;
  EXPECT_NEAR(visto.z, dejado.z, 1.0f) << salidaHost;
  for (const std::string* salida : {&salidaHost, &salidaCliente})
    EXPECT_FALSE(imprimio(*salida, 1, "waitfor .* timed out .*")) << *salida;
}

}  // namespace

