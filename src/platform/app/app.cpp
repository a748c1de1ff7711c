#include "platform/app/app.hpp"

#include "platform/app/frame_pacer.hpp"
#include "platform/app/network_pump.hpp"
#include "platform/app/script_runner.hpp"
#include "platform/app/stop_signals.hpp"
#include "platform/console/console.hpp"
#include "platform/core/async_log_sink.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/net/lan_discovery.hpp"
#include "platform/net/network_system.hpp"
#include "platform/prefs/preference_store.hpp"

#include <nlohmann/json.hpp>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

namespace rf {

namespace {

// Scene names by build index, from assets/scenes/build.json.
std::vector<std::string> readBuildScenes(const std::string& assets, std::string& error) {
  const std::string path = assets + "/scenes/build.json";
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot open the file";
    return {};
  }
  try {
    nlohmann::json j = nlohmann::json::parse(in);
    std::vector<std::string> names = j.at("scenes").get<std::vector<std::string>>();
    if (names.size() < 2) error = path + ": needs at least the start-up scene and \"menu\"";
    return names;
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return {};
  }
}

// Whole lines from standard input without blocking the frame.
class StdinLines {
public:
  bool poll(std::vector<std::string>& out) {
    if (closed_) return false;  // the last partial line went out with the end of input
    for (;;) {
      pollfd p{0, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) break;
      char buf[4096];
      const ssize_t n = ::read(0, buf, sizeof buf);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      partial_.append(buf, static_cast<std::size_t>(n));
    }
    std::size_t nl;
    while ((nl = partial_.find('\n')) != std::string::npos) {
      out.push_back(partial_.substr(0, nl));
      partial_.erase(0, nl + 1);
    }
    if (closed_ && !partial_.empty()) out.push_back(std::exchange(partial_, {}));
    return !out.empty();
  }
  bool open() const { return !closed_; }

private:
  std::string partial_;
  bool closed_ = false;
};

// Every world hosts and nobody has joined or is joining: no peer waits on our frames.
bool hostingAlone(const std::vector<std::unique_ptr<World>>& worlds) {
  for (const auto& w : worlds) {
    const NetworkSystem* net = w->findService<NetworkSystem>();
    if (!net || !net->hostingAlone()) return false;
  }
  return true;
}

}  // namespace

WorldConfig worldConfigFor(const AppOptions& o, int peer, const ComponentRegistry* registry) {
  WorldConfig c;
  c.peer = peer;
  c.seed = (o.seed ? *o.seed : std::random_device{}()) + static_cast<std::uint64_t>(peer - 1);
  c.assetsDir = o.assetsDir.empty() ? REFRIEGA_DEFAULT_ASSETS : o.assetsDir;
  c.registry = registry;
  c.settings = o.settings;
  const std::string prefs = o.prefsDir.empty() ? defaultPrefsDirectory().string() : o.prefsDir;
  // Peers sharing a process keep their own preference files.
  // Without any home folder the preferences stay in memory (an empty setting).
  c.settings["prefs-dir"] = peer == 1 || prefs.empty() ? prefs : prefs + "/peer-" + std::to_string(peer);
  c.settings["peers"] = std::to_string(o.peers);
  return c;
}

int runApp(int argc, char** argv, const AppModules& modules) {
  AppOptions options;
  if (auto status = parseOptions(argc, argv, options)) return *status;

  // Taken first and given back last: a signal during the final log drain still counts.
  StopSignals stopSignals;

  ComponentRegistry registry;
  if (modules.registerComponents) modules.registerComponents(registry);

  // Each output has its own writer thread: a reader that stops reading standard output neither
  // blocks a frame nor the log file.
  std::shared_ptr<LogSink> sink = std::make_shared<AsyncLogSink>(std::make_shared<StdoutSink>(), "standard output");
  if (!options.logFile.empty()) {
    auto file = std::make_shared<FileSink>(options.logFile);
    if (!file->ok()) {
      std::fprintf(stderr, "refriega: --log: cannot write '%s'\n", options.logFile.c_str());
      return 2;
    }
    auto tee = std::make_shared<TeeSink>();
    tee->add(sink);
    tee->add(std::make_shared<AsyncLogSink>(file, "the log file"));
    sink = tee;
  }

  std::vector<std::unique_ptr<World>> worlds;
  std::vector<World*> worldPtrs;
  for (int k = 1; k <= options.peers; ++k) {
    WorldConfig config = worldConfigFor(options, k, &registry);
    config.logSink = sink;
    worlds.push_back(std::make_unique<World>(std::move(config)));
    worldPtrs.push_back(worlds.back().get());
  }
  for (auto& w : worlds) {
    if (options.fixedDt) w->setFixedDeltaTime(std::min(*options.fixedDt, 0.02f));
    w->service<Console>();
    if (modules.setupWorld) modules.setupWorld(*w);
    std::string error;
    std::vector<std::string> scenes = readBuildScenes(w->config().assetsDir, error);
    if (!error.empty()) {
      std::fprintf(stderr, "refriega: %s\n", error.c_str());
      return 1;
    }
    w->setBuildScenes(scenes);
    if (!w->loadSceneNow(scenes.front())) return 1;
  }

  std::unique_ptr<Frontend> frontend;
  const bool hasDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!options.headless && modules.createFrontend) {
    if (hasDisplay || std::getenv("SDL_VIDEODRIVER")) {
      std::string error;
      frontend = modules.createFrontend(*worlds.front(), options, error);
      if (!frontend) worlds.front()->log().info("no window (" + error + "): running headless");
    } else {
      worlds.front()->log().info("no display: running headless");
    }
  }

  ScriptRunner runner(worldPtrs);
  if (!options.execFile.empty()) {
    std::ifstream in(options.execFile);
    std::string line;
    while (std::getline(in, line)) runner.add(line);
  }
  StdinLines stdinLines;
  const bool readStdin = !::isatty(0) || !frontend;

  // What arrives between two frames is answered at once, not at the next frame's receive: in the
  // sleep itself for a headless peer, on a helper thread while a window draws and waits.
  std::vector<NetworkSystem*> networks;
  for (auto& w : worlds) networks.push_back(&w->service<NetworkSystem>());
  auto serviceNetworks = [&networks] {
    for (NetworkSystem* n : networks) n->pumpTransport();
  };
  std::unique_ptr<NetworkPump> pump;
  if (frontend) pump = std::make_unique<NetworkPump>(serviceNetworks);

  using Clock = std::chrono::steady_clock;
  FramePacer pacer;
  double frameSeconds = 1.0 / 60;  // of the last real-time frame
  std::vector<int> watched;
  watched.reserve(worlds.size() + 1);
  auto last = Clock::now();
  const float fastDt = options.fixedDt.value_or(1.0f / 60.0f);
  for (;;) {
    const auto frameStart = Clock::now();
    if (frontend && !frontend->beginFrame()) break;
    float dt;
    if (options.fast || options.fixedDt) {
      dt = fastDt;
    } else if (pacer.inBurst()) {
      dt = static_cast<float>(frameSeconds);  // a frame of an idle burst stands for its own slot
    } else {
      dt = std::chrono::duration<float>(frameStart - last).count();
      dt = std::clamp(dt, 0.0f, 0.1f);  // a stall must not become a jump
    }
    last = frameStart;
    for (auto& w : worlds) w->step(dt);
    if (readStdin) {
      std::vector<std::string> lines;
      if (stdinLines.poll(lines))
        for (auto& l : lines) runner.add(std::move(l));
    }
    runner.tick();

    if (!options.fast) {
      const int fps = frontend ? frontend->targetFrameRate() : 60;
      frameSeconds = options.fixedDt ? *options.fixedDt : (fps > 0 ? 1.0 / fps : 0.0);
    }
    // A window draws every frame; a headless host alone may sleep through a few.
    const bool idle = !frontend && hostingAlone(worlds);
    watched.clear();
    if (idle && readStdin && stdinLines.open()) watched.push_back(0);
    for (NetworkSystem* n : networks)
      if (n->waitHandle() >= 0) watched.push_back(n->waitHandle());
    if (pump && !watched.empty()) {
      pump->open(watched);
      watched.clear();  // the pump answers them from here to the next frame
    }
    if (frontend) frontend->present();

    bool quit = false;
    for (auto& w : worlds) quit = quit || w->quitRequested();
    if (options.quitAfter && worlds.front()->time().time + 1e-9 >= *options.quitAfter) quit = true;
    if (const int sig = stopSignals.received()) {
      // Quitting leaves the match (the peers are told now, not at their timeout) and saves the
      // preferences, as the console's `quit` does.
      worlds.front()->log().info(std::string(StopSignals::name(sig)) +
                                 ": leaving the match and quitting (again to quit at once)");
      quit = true;
    }
    if (!quit && !options.fast) {
      const auto frameLength = std::chrono::duration<double>(frameSeconds);
      pacer.setIdleBurst(net::LanDiscovery::anyBroadcasting() ? FramePacer::kIdleBurst : FramePacer::kLongIdleBurst);
      pacer.wait(frameStart, std::chrono::duration_cast<Clock::duration>(frameLength), idle, watched, serviceNetworks);
    }
    if (pump) pump->close();
    if (quit) break;
  }
  pump.reset();
  frontend.reset();
  for (auto& w : worlds) w->quit();
  return 0;  // the script runner goes before the worlds it listens to
}

}  // namespace rf
