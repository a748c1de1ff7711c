/*
 * Turns the command line into AppOptions with CLI11. Some options bind straight to fields; others
 * go through locals and are copied after the parse, either into optionals, which stay empty when
 * the option is absent, or as text into the settings map. Validators refuse bad values during the
 * parse. The caller goes on when it gets nullopt and otherwise exits with the status returned: 0
 * after help, 2 after an error.
 */
#include "platform/app/options.hpp"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace rf {

namespace {

// %g drops trailing zeros, so a bound of 16 prints as "16" and 0.0005 as "0.0005".
std::string numero(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// A value that is no number at all is told apart from a number out of range; "nan" is refused
// (every comparison with it is false) and the bounds print short.
CLI::Validator numeroEntre(double lo, double hi, bool entero) {
  // CLI11 takes an empty string from a validator as acceptance and other text as the error
  // message. The bounds are captured by value because the validator outlives this call.
  return CLI::Validator(
      [=](std::string& s) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        // strtod stops at the first character it cannot use: an unmoved end means no number at
        // all, and a character left over refuses input such as "5x".
        if (end == s.c_str() || *end != '\0' || std::isnan(v)) return "'" + s + "' is not a number";
        if (entero && v != std::floor(v)) return "'" + s + "' is not a whole number";
        // Both bounds are allowed values. Infinity parses as a number but fails here, as the
        // bounds in use are finite.
        if (v < lo || v > hi) return "'" + s + "' is not in " + numero(lo) + " to " + numero(hi);
        return {};
      },
      "", "NUMBER");
}

CLI::Validator numeroPositivo() {
  return CLI::Validator(
      [](std::string& s) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(s.c_str(), &end);
        if (end == s.c_str() || *end != '\0' || std::isnan(v)) return "'" + s + "' is not a number";
        // There is no upper bound to stop infinity, so it is refused explicitly; 0 is refused too.
        if (!(v > 0) || !std::isfinite(v)) return "'" + s + "' is not a number above 0";
        return {};
      },
      "", "POSITIVE");
}

}  // namespace

std::optional<int> parseOptions(int argc, char** argv, AppOptions& o) {
  CLI::App cli{"Refriega: a LAN first-person multiplayer shooter.", "refriega"};
  cli.add_flag("--headless", o.headless, "run without a window (the default when there is no display)");
  cli.add_option("--exec", o.execFile, "run console commands from FILE")->check(CLI::ExistingFile);
  cli.add_option("--peers", o.peers, "worlds (peers) in this process")->check(numeroEntre(1, 16, true));
  float fixedDt = 0;
  // Parsed into a local, with the option handle kept, so that count() can later tell a given value
  // from the default 0.
  auto* fixed = cli.add_option("--fixed-dt", fixedDt, "every frame lasts SECONDS")->check(numeroEntre(0.0005, 1.0, false));
  cli.add_flag("--fast", o.fast, "no sleeping: game time runs as fast as the processor allows");
  std::uint64_t seed = 0;
  auto* seedOpt = cli.add_option("--seed", seed, "seed of the random sources");
  cli.add_option("--prefs", o.prefsDir, "folder of the preference file");
  double quitAfter = 0;
  auto* quitOpt = cli.add_option("--quit-after", quitAfter, "quit after SECONDS of game time")->check(numeroPositivo());
  cli.add_option("--log", o.logFile, "also write the log to FILE");
  cli.add_option("--assets", o.assetsDir, "folder of the game's assets")->check(CLI::ExistingDirectory);

  // These stay text because the settings map holds strings; the checks below only validate them,
  // and the text is passed on as typed.
  std::string screen, ip, netLoss, netDelay, netJitter, netDup;
  cli.add_option("--screen", screen, "screen size WxH (headless default 1920x1080)")
      ->check([](const std::string& s) {
        // The whole text must match, each side having two to five digits and no leading zero:
        // 1280x720 passes, 9x720 and 0800x600 do not.
        return std::regex_match(s, std::regex("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}")) ? "" : "expected WxH, e.g. 1280x720";
      });
  cli.add_option("--ip", ip, "this device's IPv4 address (instead of looking it up)")
      ->check(CLI::ValidIPV4);
  cli.add_option("--net-loss", netLoss, "simulated packet loss, percent")->check(numeroEntre(0, 100, false));
  cli.add_option("--net-delay", netDelay, "simulated one-way delay, ms")->check(numeroEntre(0, 10000, false));
  cli.add_option("--net-jitter", netJitter, "simulated delay jitter, ms")->check(numeroEntre(0, 10000, false));
  cli.add_option("--net-dup", netDup, "simulated packet duplication, percent")->check(numeroEntre(0, 100, false));
  bool cheats = false;
  cli.add_flag("--cheats", cheats, "allow cheat commands (hosts only)");
  std::vector<std::string> shot;
  // Takes exactly two values. The check accepts both, since it sees the file name as well as the
  // seconds; the seconds are tested after the parse.
  cli.add_option("--screenshot-after", shot, "write a PNG of the window after SECONDS: SECONDS FILE")
      ->expected(2)
      ->check([](const std::string&) { return std::string(); });
  std::string adsFail;
  cli.add_option("--ads-fail", adsFail, "make the advertising provider fail to init, load or show")
      ->check(CLI::IsMember({"init", "load", "show"}));
  std::string adsGameId;
  cli.add_option("--ads-game-id", adsGameId, "the advertising account's game id (instead of the scene's)");
  // Starts at the built-in folder, so the setting is filled in even when the option is not given.
  std::string navCache = REFRIEGA_DEFAULT_NAV_CACHE;
  cli.add_option("--nav-cache", navCache, "folder keeping built navigation meshes between runs (\"none\": no folder)");
  std::string bindings;
  cli.add_option("--bindings", bindings, "key bindings file")->check(CLI::ExistingFile);

  try {
    // CLI11 reports a help request by throwing too, and that type derives from ParseError, so it
    // has to be caught first or --help would end as an error.
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", cli.help().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "refriega: %s\n(see refriega --help)\n", e.what());
    return 2;
  }
  // Without the option the optional stays empty, which runApp() reads as real frame time.
  if (fixed->count()) o.fixedDt = fixedDt;
  if (seedOpt->count()) o.seed = seed;
  if (quitOpt->count()) o.quitAfter = quitAfter;
  if (!shot.empty()) {
    char* end = nullptr;
    const double s = std::strtod(shot[0].c_str(), &end);
    // Zero is allowed; "3s", "-1" and "nan" are refused, the last because NaN fails the
    // comparison.
    if (*end != '\0' || !(s >= 0) || !std::isfinite(s)) {
      std::fprintf(stderr, "refriega: --screenshot-after: '%s' is not a number of seconds\n", shot[0].c_str());
      return 2;
    }
    o.settings["screenshot-after"] = shot[0];
    o.settings["screenshot-file"] = shot[1];
  }
  // An empty value adds no key, so whatever o.settings already held under it stays.
  auto put = [&](const char* key, const std::string& v) {
    if (!v.empty()) o.settings[key] = v;
  };
  put("screen", screen);
  put("ip", ip);
  put("net-loss", netLoss);
  put("net-delay", netDelay);
  put("net-jitter", netJitter);
  put("net-dup", netDup);
  put("bindings", bindings);
  put("ads-fail", adsFail);
  put("ads-game-id", adsGameId);
  // "none" leaves the key unset instead of passing the word on as a folder name.
  if (navCache != "none") put("nav-cache", navCache);
  if (cheats) o.settings["cheats"] = "1";
  return std::nullopt;
}

}  // namespace rf
