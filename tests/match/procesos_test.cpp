// The match across separate runs of the program: three peers in one process driven by a
// script, and a host and two clients as three processes, all ending in the chosen map.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* kSala = "Canvas - MasterCanvas/View - salaEspera";

class Procesos : public testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("rf_procesos_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string guion(const std::string& nombre, const std::string& texto) {
    const fs::path p = dir_ / nombre;
    std::ofstream(p) << texto;
    return p.string();
  }
  // Starts the program headless and fast with its own preferences folder; output in a pipe.
  FILE* lanzar(const std::string& args, const std::string& nombre) {
    const std::string cmd = "timeout 120 '" + std::string(REFRIEGA_BINARY) + "' --headless --fast --prefs '" +
                            (dir_ / nombre).string() + "' " + args + " < /dev/null 2>&1";
    return ::popen(cmd.c_str(), "r");
  }
  // Reads until `texto` shows up (true) or the output ends.
  static bool leerHasta(FILE* p, const std::string& texto, std::string& salida) {
    char linea[4096];
    while (std::fgets(linea, sizeof linea, p)) {
      salida += linea;
      if (std::string(linea).find(texto) != std::string::npos) return true;
    }
    return false;
  }
  static int terminar(FILE* p, std::string& salida) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) salida.append(buf, n);
    const int st = ::pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  static bool imprimio(const std::string& salida, int peer, const std::string& texto) {
    const std::regex re("^\\[peer " + std::to_string(peer) + " t=[0-9.]+\\] " + texto + "$");
    std::istringstream in(salida);
    for (std::string l; std::getline(in, l);)
      if (std::regex_match(l, re)) return true;
    return false;
  }

  fs::path dir_;
};

TEST_F(Procesos, ThreePeersOfOneProgramEndInTheHangar) {
  const std::string script = guion("partida.txt", std::string("@1 host\nwait 2\n@2 join 127.0.0.37\n@3 join 127.0.0.37\n"
                                                              "wait 3\n@1 click ") +
                                                      kSala + "/lista/mapas/hangar\n@1 click " + kSala +
                                                      "/Button - iniciarPartida\nwait 8\n@1 scene\n@2 scene\n"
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
  const std::string host = guion("host.txt", std::string("host\nwaitfor client connected: connection 2 60\nwait 1\nclick ") +
                                                 kSala + "/lista/mapas/fabrica\nclick " + kSala +
                                                 "/Button - iniciarPartida\nwaitfor scene loaded: fabrica 60\n"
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
  EXPECT_EQ(terminar(c1, s1), 0) << s1;
  EXPECT_EQ(terminar(c2, s2), 0) << s2;
  EXPECT_EQ(terminar(h, salidaHost), 0) << salidaHost;
  EXPECT_TRUE(imprimio(salidaHost, 1, "fabrica")) << salidaHost;
  EXPECT_TRUE(imprimio(salidaHost, 1, "status: scene=fabrica .* role=host .* players=3")) << salidaHost;
  EXPECT_FALSE(imprimio(salidaHost, 1, "waitfor .* timed out .*")) << salidaHost;
  for (const std::string* s : {&s1, &s2}) {
    EXPECT_TRUE(imprimio(*s, 1, "popup: conectado")) << *s;
    EXPECT_TRUE(imprimio(*s, 1, "recivi modo juego desde servidor:  -0")) << *s;
    EXPECT_TRUE(imprimio(*s, 1, "fabrica")) << *s;
    EXPECT_TRUE(imprimio(*s, 1, "status: scene=fabrica .* role=client .*")) << *s;
  }
}

}  // namespace
