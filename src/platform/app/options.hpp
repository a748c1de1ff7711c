// The command line of `refriega`, parsed once at start-up.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace rf {

struct AppOptions {
  bool headless = false;
  bool fast = false;
  std::string execFile;
  int peers = 1;
  std::optional<float> fixedDt;
  std::optional<std::uint64_t> seed;
  std::string prefsDir;
  std::optional<double> quitAfter;
  std::string logFile;
  std::string assetsDir;
  // Settings handed to every world's services: "ip", "screen", "cheats", "net-loss", ...
  std::map<std::string, std::string> settings;
};

// Parses argv; on a bad flag prints what is wrong and returns the exit status (2), on --help 0.
std::optional<int> parseOptions(int argc, char** argv, AppOptions& out);

}  // namespace rf
