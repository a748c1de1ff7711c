// The match across separate runs of the program: three peers in one process driven by a
// script, and a host and two clients as three processes, all ending in the chosen map.
#include "programa.hpp"

#include <csignal>
#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>

namespace {

class Procesos : public rf::prueba::Programa {};

TEST_F(Procesos, ThreePeersOfOneProgramEndInTheHangar) {
  const std::string script = guion("partida.txt", std::string("@1 host\nwait 2\n@2 join 127.0.0.37\n@3 join 127.0.0.37\n"
                                                              "wait 3\n") +
                                                      empezarEn("hangar", "@1 ") + "wait 8\n@1 scene\n@2 scene\n"
                                                      "@3 scene\nquit\n");
  FILE* p = lanzar("--peers 3 --ip 127.0.0.37 --exec '" + script + "'", "prefs");
  ASSERT_NE(p, nullptr);
  std::string salida;
  EXPECT_EQ(terminar(p, salida), 0) << salida;
  EXPECT_TRUE(salida.find("server started on 127.0.0.37:7814") != std::string::npos) << salida;
  for (int peer = 1; peer <= 3; ++peer) EXPECT_TRUE(imprimio(salida, peer, "hangar")) << salida;
}

TEST_F(Procesos, AHostAndTwoClientProcessesPlayOneMatch) {
  const std::string ip = "127.0.0.206";
  // The countdown runs on the host's fast clock, so it starts only once both
  // clients' player objects exist, that is once they are in the waiting room.
  const std::string host = guion("host.txt", "host\nwatch 0.25\nwaitfor players=3 60\nwatch 0\n" +
                                                 empezarEn("fabrica") +
                                                 "waitfor scene loaded: fabrica 60\n"
                                                 "scene\nstatus\nwaitfor client disconnected 60\n"
                                                 "waitfor client disconnected 60\nquit\n");
  const std::string cliente = guion("cliente.txt", "join " + ip +
                                                       "\nwaitfor scene loaded: fabrica 60\nscene\nstatus\nquit\n");
  FILE* h = lanzar("--ip " + ip + " --exec '" + host + "'", "host");
  ASSERT_NE(h, nullptr);
  std::string salidaHost;
  ASSERT_TRUE(leerHasta(h, "server started on " + ip + ":7983", salidaHost)) << salidaHost;
  FILE* c1 = lanzar("--ip " + ip + " --exec '" + cliente + "'", "cliente1");
  FILE* c2 = lanzar("--ip " + ip + " --exec '" + cliente + "'", "cliente2");
  ASSERT_NE(c1, nullptr);
  ASSERT_NE(c2, nullptr);
  std::string s1, s2;
  const std::vector<int> estados = terminarTodos({{c1, &s1}, {c2, &s2}, {h, &salidaHost}});
  EXPECT_EQ(estados[0], 0) << s1;
  EXPECT_EQ(estados[1], 0) << s2;
  EXPECT_EQ(estados[2], 0) << salidaHost;
  EXPECT_TRUE(imprimio(salidaHost, 1, "fabrica")) << salidaHost;
  EXPECT_TRUE(imprimio(salidaHost, 1, "status: scene=fabrica .* role=host .*")) << salidaHost;
  EXPECT_FALSE(imprimio(salidaHost, 1, "waitfor .* timed out .*")) << salidaHost;
  for (const std::string* s : {&s1, &s2}) {
    EXPECT_TRUE(imprimio(*s, 1, "popup: conectado")) << *s;
    EXPECT_TRUE(imprimio(*s, 1, "recivi modo juego desde servidor:  -0")) << *s;
    EXPECT_TRUE(imprimio(*s, 1, "fabrica")) << *s;
    EXPECT_TRUE(imprimio(*s, 1, "status: scene=fabrica .* role=client .*")) << *s;
  }
}

// Whoever reads the host's output may stop reading: the game goes on (its log file shows it
// reaching late game time), the lines that did not fit are dropped and counted.
TEST_F(Procesos, AnUnreadOutputNeverStopsTheGame) {
  const std::string archivo = (dir_ / "registro.txt").string();
  const std::string script = guion("charla.txt", "host_alone\nwatch 0.001\n");
  FILE* p = lanzar("--log '" + archivo + "' --exec '" + script + "' --quit-after 150", "prefs");
  ASSERT_NE(p, nullptr);
  // Nothing reads the pipe meanwhile: about nine thousand status lines cannot all fit in it.
  bool llego = false;
  for (int i = 0; i < 600 && !llego; ++i) {
    std::ifstream in(archivo);
    const std::string todo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    llego = todo.find("[peer 1 t=140.") != std::string::npos;
    if (!llego) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(llego) << "the game stopped while its output was not read";
  std::string salida;
  EXPECT_EQ(terminar(p, salida), 0);
  EXPECT_TRUE(std::regex_search(salida, std::regex("\nlog: [0-9]+ lines dropped: standard output was not keeping up\n")))
      << salida.substr(0, 2000);
  std::ifstream in(archivo);
  int estados = 0;
  for (std::string l; std::getline(in, l);) estados += l.find("status: scene=salaEspera") != std::string::npos;
  EXPECT_GT(estados, 8000);  // the file, read all along, lost nothing
}

// Ctrl-C or SIGTERM in a match: the host leaves it (its client hears at once, not at a
// timeout), keeps the preference changed in this session and ends with status 0.
TEST_F(Procesos, AStopSignalLeavesTheMatchCleanly) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    const std::string ip = sig == SIGTERM ? "127.0.0.212" : "127.0.0.213";
    const std::string prefs = sig == SIGTERM ? "host_term" : "host_int";
    const std::string host = guion("host.txt", "pref senal 7\nhost\nwatch 0.25\nwaitfor players=2 60\nwatch 0\nstatus\n");
    const std::string cliente = guion("cliente.txt", "join " + ip + "\nwaitfor popup: alert 60\nscene\nquit\n");
    Proceso h = lanzarProceso("--ip " + ip + " --exec '" + host + "'", prefs);
    ASSERT_NE(h.salida, nullptr);
    std::string salidaHost;
    ASSERT_TRUE(leerHasta(h.salida, "server started on", salidaHost)) << salidaHost;
    FILE* c = lanzar("--ip " + ip + " --exec '" + cliente + "'", "cliente");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(leerHasta(h.salida, "players=2", salidaHost)) << salidaHost;
    ::kill(h.pid, sig);
    std::string salidaCliente;
    const std::vector<int> estados = terminarTodos({{c, &salidaCliente}});
    EXPECT_EQ(terminarProceso(h, salidaHost), 0) << salidaHost;
    EXPECT_TRUE(imprimio(salidaHost, 1, std::string(sig == SIGTERM ? "SIGTERM" : "SIGINT") +
                                            ": leaving the match and quitting \\(again to quit at once\\)"))
        << salidaHost;
    EXPECT_TRUE(imprimio(salidaHost, 1, "network stopped")) << salidaHost;
    EXPECT_EQ(estados[0], 0) << salidaCliente;
    EXPECT_TRUE(imprimio(salidaCliente, 1, "disconnected from the server")) << salidaCliente;
    EXPECT_FALSE(imprimio(salidaCliente, 1, ".*Timeout.*")) << salidaCliente;
    std::ifstream guardadas(dir_ / prefs / "prefs.json");
    const std::string texto((std::istreambuf_iterator<char>(guardadas)), std::istreambuf_iterator<char>());
    EXPECT_NE(texto.find("\"senal\": 7"), std::string::npos) << texto;
  }
}

// A second Ctrl-C does not wait for the clean end: here that end is stuck writing a log nobody
// reads, and the second signal ends the process there and then.
TEST_F(Procesos, ASecondCtrlCQuitsAtOnce) {
  const std::string archivo = (dir_ / "registro.txt").string();
  const std::string script = guion("charla.txt", "host_alone\nwatch 0.001\n");
  Proceso p = lanzarProceso("--log '" + archivo + "' --exec '" + script + "'", "prefs");
  ASSERT_NE(p.salida, nullptr);
  auto registroTiene = [&](const std::string& texto) {
    for (int i = 0; i < 600; ++i) {
      std::ifstream in(archivo);
      const std::string todo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (todo.find(texto) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  };
  ASSERT_TRUE(registroTiene("[peer 1 t=100."));  // standard output is full by now
  ::kill(p.pid, SIGINT);
  ASSERT_TRUE(registroTiene("SIGINT: leaving the match"));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // a second press, not the same one
  ::kill(p.pid, SIGINT);
  std::string salida;
  EXPECT_EQ(terminarProceso(p, salida), 128 + SIGINT);
}

TEST_F(Procesos, TheHeadlessDefaultHostsAloneOnTheHangarAndReportsEverySecond) {
  FILE* p = lanzar("--exec '" + std::string(REFRIEGA_ASSETS) + "/scripts/solo_hangar.txt' --quit-after 14", "prefs");
  ASSERT_NE(p, nullptr);
  std::string salida;
  EXPECT_EQ(terminar(p, salida), 0) << salida;
  int enHangar = 0;
  std::istringstream in(salida);
  for (std::string l; std::getline(in, l);)
    enHangar += l.find("status: scene=hangar") != std::string::npos && l.find("role=host") != std::string::npos;
  EXPECT_GE(enHangar, 3) << salida;
  EXPECT_TRUE(imprimio(salida, 1, "status: scene=salaEspera t=3.0 .*")) << salida;
}

}  // namespace
