// Bots across separate runs of the program: a host with 8 bots and a client play a minute of
// game time in the hangar. The bots move, fire and die; once the host holds them still, both
// programs list the same health for every bot.
#include "../match/programa.hpp"

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

class ProcesosAgentes : public rf::prueba::Programa {
protected:
  struct Bot {
    std::string salud, pos;
  };
  // The bots of the last `agents` listing in `salida` (and of the first, in `primera`).
  static std::map<std::string, Bot> listado(const std::string& salida, bool ultimo = true) {
    const std::regex re(R"(^\[peer 1 t=([0-9.]+)\] agent: ([0-9]+) ZombiWithGun health=([0-9]+) pos=(\([^)]*\)) .*$)");
    std::map<std::string, Bot> actual, primero;
    std::string tiempo;
    std::istringstream in(salida);
    for (std::string l; std::getline(in, l);) {
      std::smatch m;
      if (!std::regex_match(l, m, re)) continue;
      if (m[1] != tiempo) {
        if (primero.empty()) primero = actual;
        actual.clear();
        tiempo = m[1];
      }
      actual[m[2]] = {m[3], m[4]};
    }
    if (primero.empty()) primero = actual;
    return ultimo ? actual : primero;
  }
  static int lineas(const std::string& salida, const std::string& texto) {
    int n = 0;
    std::istringstream in(salida);
    for (std::string l; std::getline(in, l);) n += l.find(texto) != std::string::npos;
    return n;
  }
};

TEST_F(ProcesosAgentes, EightBotsFightForAMinuteAndBothPeersAgreeOnEveryBotsHealth) {
  const std::string ip = "127.0.0.233";
  // The client's zero hurt says it is in the waiting room; the host's zero hurt to every bot, after
  // the hold has let every shot, grenade and respawn settle, says the listing may be taken. The
  // hold outlasts a thrown object's 8 s of flight and the 5 s a bot it kills lies dead: the client
  // lists later than the host by however far its clock lags, and nothing may change in between.
  const std::string host = guion("host.txt", "host\nwaitfor hurt: 0 from player 2 to player 1 60\nbots 8\n" +
                                                 empezarEn("hangar") +
                                                 "waitfor bots: 8 in the map 60\nagents\n"
                                                 "wait 60\nagents_hold 1\nwait 15\nagents\nagent_hurt all 0\n"
                                                 "waitfor client disconnected: connection 1 60\nquit\n");
  const std::string cliente = guion("cliente.txt", "join " + ip +
                                                       "\nwaitfor popup: conectado 60\nhurt 1 0\n"
                                                       "waitfor by 9999 health= 200\nwait 1\nagents\nquit\n");
  FILE* h = lanzar("--cheats --fixed-dt 0.0166667 --ip " + ip + " --exec '" + host + "'", "host");
  ASSERT_NE(h, nullptr);
  std::string salidaHost, salidaCliente;
  ASSERT_TRUE(leerHasta(h, "server started on " + ip, salidaHost)) << salidaHost;
  FILE* c = lanzar("--cheats --fixed-dt 0.0166667 --ip " + ip + " --exec '" + cliente + "'", "cliente");
  ASSERT_NE(c, nullptr);
  const std::vector<int> estados = terminarTodos({{h, &salidaHost}, {c, &salidaCliente}});
  EXPECT_EQ(estados[0], 0) << salidaHost;
  EXPECT_EQ(estados[1], 0) << salidaCliente;
  EXPECT_EQ(lineas(salidaHost, "timed out"), 0) << salidaHost;
  EXPECT_EQ(lineas(salidaCliente, "timed out"), 0) << salidaCliente;

  const auto inicio = listado(salidaHost, false), finHost = listado(salidaHost), finCliente = listado(salidaCliente);
  ASSERT_EQ(inicio.size(), 8u) << salidaHost;
  ASSERT_EQ(finHost.size(), 8u) << salidaHost;
  ASSERT_EQ(finCliente.size(), 8u) << salidaCliente;
  int movidos = 0;
  std::set<std::string> ids;
  std::string distintos;
  for (const auto& [id, bot] : finHost) {
    ids.insert(id);
    movidos += inicio.at(id).pos != bot.pos;
    ASSERT_TRUE(finCliente.count(id)) << id;
    if (finCliente.at(id).salud != bot.salud)
      distintos += "bot " + id + ": host " + bot.salud + ", client " + finCliente.at(id).salud + "\n";
  }
  EXPECT_EQ(distintos, "") << salidaHost << salidaCliente;
  EXPECT_GE(movidos, 4);
  // A bot's shot hurt someone, and bots died.
  int disparosDeBots = 0;
  const std::regex herida(R"(agent hurt: [0-9]+ by ([0-9]+) )");
  for (auto it = std::sregex_iterator(salidaHost.begin(), salidaHost.end(), herida); it != std::sregex_iterator(); ++it)
    disparosDeBots += ids.count((*it)[1]) > 0;
  EXPECT_GT(disparosDeBots, 0) << salidaHost;
  EXPECT_GT(lineas(salidaHost, "agent died: "), 0) << salidaHost;
  EXPECT_GT(lineas(salidaCliente, "agent died: "), 0) << salidaCliente;
}

}  // namespace
