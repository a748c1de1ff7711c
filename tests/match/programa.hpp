// Runs of the program itself in tests: headless and fast, each with its own preferences folder
// and scripts, the output read back from a pipe and matched line by line.
#pragma once

#include "command_output.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace rf::prueba {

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

  std::string guion(const std::string& nombre, const std::string& texto) {
    const std::filesystem::path p = dir_ / nombre;
    std::ofstream(p) << texto;
    return p.string();
  }
  // Starts the program headless and fast with its own preferences folder; output in a pipe.
  // `prefijo` runs it through another command (a network namespace, say).
  FILE* lanzar(const std::string& args, const std::string& nombre, const std::string& prefijo = "") {
    const std::string cmd = prefijo + "timeout 120 '" + std::string(REFRIEGA_BINARY) + "' --headless --fast --prefs '" +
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
  static int terminar(FILE* p, std::string& salida) { return testing_support::finishCommand(p, salida); }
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
