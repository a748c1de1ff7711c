// Runs of the program itself in tests: headless and fast, each with its own preferences folder
// and scripts, the output read back from a pipe and matched line by line.
#pragma once

#include "command_output.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <vector>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace rf::prueba {

// Programs built with the sanitizers run several times slower, and under ctest a process test's
// programs share the processors with the other tests: there every wait of a test's scripts, and
// the bound on a whole run, is this many times longer. A message that never comes still fails the
// test; the optimised tree keeps the waits as written.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int kHolguraEspera = 4;
#else
inline constexpr int kHolguraEspera = 1;
#endif

// `waitfor TEXT SECONDS` lines (also `@N waitfor ...`) with their seconds times kHolguraEspera.
inline std::string conHolgura(const std::string& texto) {
  if (kHolguraEspera == 1) return texto;
  static const std::regex espera(R"(^((?:@[0-9]+ )?waitfor .* )([0-9]+(?:\.[0-9]+)?)$)");
  std::istringstream in(texto);
  std::string salida;
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    std::ostringstream linea;
    if (std::regex_match(l, m, espera))
      linea << m[1].str() << std::stod(m[2].str()) * kHolguraEspera;
    else
      linea << l;
    salida += linea.str() + "\n";
  }
  return salida;
}

class Programa : public testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("rf_procesos_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The script lines with which a host in the waiting room picks `mapa` and starts the match;
  // `peer` is a line prefix such as "@1 " for a script that drives several peers.
  static std::string empezarEn(const std::string& mapa, const std::string& peer = "") {
    const std::string sala = "Canvas - MasterCanvas/View - salaEspera/";
    return peer + "click " + sala + "lista/mapas/" + mapa + "\n" + peer + "click " + sala + "Button - iniciarPartida\n";
  }
  std::string guion(const std::string& nombre, const std::string& texto) {
    const std::filesystem::path p = dir_ / nombre;
    std::ofstream(p) << conHolgura(texto);
    return p.string();
  }
  // Starts the program headless and fast with its own preferences folder; output in a pipe.
  // `prefijo` runs it through another command (a network namespace, say).
  FILE* lanzar(const std::string& args, const std::string& nombre, const std::string& prefijo = "") {
    const std::string cmd = prefijo + "timeout " + std::to_string(120 * kHolguraEspera) + " '" + std::string(REFRIEGA_BINARY) + "' --headless --fast --prefs '" +
                            (dir_ / nombre).string() + "' " + args + " < /dev/null 2>&1";
    return ::popen(cmd.c_str(), "r");
  }
  // As lanzar(), with the process id, for signals; the program itself is the child (no
  // `timeout` between: it would pass each signal on twice).
  struct Proceso {
    pid_t pid = -1;
    FILE* salida = nullptr;
  };
  Proceso lanzarProceso(const std::string& args, const std::string& nombre) {
    const std::string cmd = "exec '" + std::string(REFRIEGA_BINARY) + "' --headless --fast --prefs '" +
                            (dir_ / nombre).string() + "' " + args + " < /dev/null 2>&1";
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, ::fdopen(fds[0], "r")};
  }
  // Reads the output to its end and waits for the exit; after two minutes (times kHolguraEspera)
  // the process is killed.
  static int terminarProceso(Proceso& p, std::string& salida) {
    const int fd = ::fileno(p.salida);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(2) * kHolguraEspera;
    for (;;) {
      pollfd pf{fd, POLLIN, 0};
      if (::poll(&pf, 1, 100) > 0) {
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        salida.append(buf, static_cast<std::size_t>(n));
      }
      if (std::chrono::steady_clock::now() > limite) ::kill(p.pid, SIGKILL);
    }
    std::fclose(p.salida);
    int st = 0;
    ::waitpid(p.pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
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
  static int terminar(FILE* p, std::string& salida) { return testing_support::finishCommand(p, salida); }
  // Reads every pipe at once to its end: a program whose output waits unread could stall.
  static std::vector<int> terminarTodos(const std::vector<std::pair<FILE*, std::string*>>& procesos) {
    std::vector<std::future<int>> fin;
    for (const auto& [p, salida] : procesos)
      fin.push_back(
          std::async(std::launch::async, [p = p, salida = salida] { return terminar(p, *salida); }));
    std::vector<int> estados;
    for (auto& f : fin) estados.push_back(f.get());
    return estados;
  }
  // One host run and one client run of a match, each with its own arguments after `--ip ip`:
  // the client starts once the host listens (on port 7777 plus the address's last number). Both
  // are read to their ends and must exit cleanly, with no `waitfor` timed out.
  struct Salidas {
    std::string host, cliente;
  };
  Salidas hostYCliente(const std::string& ip, const std::string& argsHost, const std::string& argsCliente) {
    Salidas s;
    const std::string puerto = std::to_string(7777 + std::stoi(ip.substr(ip.rfind('.') + 1)));
    FILE* h = lanzar("--ip " + ip + " " + argsHost, "host");
    EXPECT_NE(h, nullptr);
    if (!h) return s;
    if (!leerHasta(h, "server started on " + ip + ":" + puerto, s.host)) {
      ADD_FAILURE() << "the host did not start\n" << s.host;
      terminar(h, s.host);
      return s;
    }
    FILE* c = lanzar("--ip " + ip + " " + argsCliente, "cliente");
    EXPECT_NE(c, nullptr);
    if (!c) {
      terminar(h, s.host);
      return s;
    }
    const std::vector<int> estados = terminarTodos({{h, &s.host}, {c, &s.cliente}});
    EXPECT_EQ(estados[0], 0) << s.host;
    EXPECT_EQ(estados[1], 0) << s.cliente;
    EXPECT_FALSE(imprimio(s.host, 1, "waitfor .* timed out .*")) << s.host;
    EXPECT_FALSE(imprimio(s.cliente, 1, "waitfor .* timed out .*")) << s.cliente;
    return s;
  }

  // How many times `texto` occurs in the output.
  static int veces(const std::string& salida, const std::string& texto) {
    int n = 0;
    for (std::size_t i = salida.find(texto); i != std::string::npos; i = salida.find(texto, i + 1)) ++n;
    return n;
  }
  static bool imprimio(const std::string& salida, int peer, const std::string& texto) {
    const std::regex re("^\\[peer " + std::to_string(peer) + " t=[0-9.]+\\] " + texto + "$");
    std::istringstream in(salida);
    for (std::string l; std::getline(in, l);)
      if (std::regex_match(l, re)) return true;
    return false;
  }

  std::filesystem::path dir_;
};

}  // namespace rf::prueba
