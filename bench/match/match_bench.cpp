// A whole match on "BattleRoyale": a headless host and its clients as worlds of this process over
// ENet on loopback, every player running in circles, and with --bots B that many of the host's
// bots around the host's player, hunting, shooting and dying. For N players (the host's own and
// N - 1 clients) it reports the host world's game seconds per CPU second at 60 Hz as fast as it
// goes, its frame split by step, its heap calls per frame, the bytes per second it sends to each
// client, the process's peak memory, and, when the same match runs in real time, the host world's
// share of one core and what one client's socket receives per second. Each figure is the median
// of --repeat runs. With --turn D every player also turns its view D degrees a second; --ip pins
// the host's loopback address.
//
//   bench_match --players N [--bots B] [--frames F] [--realtime-seconds S] [--repeat R]
//               [--map NAME] [--still] [--host-still] [--turn D] [--ip 127.0.0.X] [--per-second]
//               [--cold MB]
// --map plays another map; --still leaves every player standing where it spawned, --host-still only
// the host's own (as on a headless host, where nobody holds its controls); --turn D turns
// every view D degrees a second; --ip hosts on that loopback address (port 7777 + its last octet)
// instead of a free one picked at random, for machines where other matches may claim addresses;
// --per-second adds the host's frame and its split for each game second of the measured frames
// (medians over the runs), to tell a match's first seconds from the rest; --cold MB sweeps that
// many megabytes through the caches before each measured frame, as the sleep between real-time
// frames does (a frame that starts on cold caches costs several times a warm one).
#include "../juego_bench.hpp"
#include "agents/AdministradorBots.hpp"
#include "agents/ZombiWithGun.hpp"
#include "agents/controladorAgentes.hpp"
#include "game_components.hpp"
#include "heap_count.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/app/platform_modules.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/nav/navigation.hpp"
#include "platform/net/network_system.hpp"
#include "platform/ui/ui_service.hpp"
#include "player/VidaJugador.hpp"
#include "player/Vista.hpp"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define RF_DUMP_SEGUNDO(n) CALLGRIND_DUMP_STATS_AT(n)
#else
#define RF_DUMP_SEGUNDO(n)
#endif

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60;
const std::string kSala = "Canvas - MasterCanvas/View - salaEspera/";
std::string gMapa = "BattleRoyale";
bool gQuietos = false;
bool gAnfitrionQuieto = false;  // --host-still

using rf::bench::NullSink;
using rf::bench::registro;

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A loopback address whose game port (last octet + 7777) nobody holds now.
std::string freeLoopbackAddress() {
  std::mt19937 pick(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(std::time(nullptr)));
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int octet = 100 + static_cast<int>(pick() % 150);
    const std::string ip = "127.0.0." + std::to_string(octet);
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(7777 + octet));
    ::inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (free) return ip;
  }
  return "127.0.0.250";
}

long peakKilobytes() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

std::unique_ptr<rf::World> mundo(int peer, const std::string& ip) {
  rf::WorldConfig config{.peer = peer, .seed = static_cast<std::uint64_t>(peer), .assetsDir = REFRIEGA_ASSETS,
                         .registry = &registro(), .logSink = std::make_shared<NullSink>()};
  config.settings["ip"] = ip;
  config.settings["nav-cache"] = REFRIEGA_NAV_CACHE;
  auto w = std::make_unique<rf::World>(std::move(config));
  rf::setupPlatformServices(*w);
  rf::setupGame(*w);
  std::ifstream build(std::string(REFRIEGA_ASSETS) + "/scenes/build.json");
  w->setBuildScenes(nlohmann::json::parse(build).at("scenes").get<std::vector<std::string>>());
  w->loadSceneNow("menu");
  w->step(kDt);
  return w;
}

using Partida = rf::bench::PartidaBench;

rf::AdministradorRed& red(rf::World& w) {
  rf::AdministradorRed* r = w.findObjectOfType<rf::AdministradorRed>(true);
  if (!r) {
    std::fprintf(stderr, "bench_match: the menu holds no AdministradorRed\n");
    std::exit(1);
  }
  return *r;
}

bool clic(rf::World& w, const std::string& path) {
  rf::GameObject* go = w.findByPath(path);
  std::string why;
  return go && w.service<rf::UiService>().click(*go, why);
}

// Every peer in the map with every player in it, each running.
bool empezar(Partida& p, int jugadores, const std::string& fijo) {
  const std::string ip = fijo.empty() ? freeLoopbackAddress() : fijo;
  p.mundos.push_back(mundo(1, ip));
  red(p.host()).StartHostGame();
  auto fallo = [&](const char* what) {
    std::fprintf(stderr, "bench_match: %s (host on %s)\n", what, ip.c_str());
    return false;
  };
  if (!p.hasta([&] { return p.host().activeSceneName() == "salaEspera" && red(p.host()).jugador; }, 600))
    return fallo("the host did not reach the waiting room");
  // One at a time, as players join: the host lets only a few handshakes wait at once.
  for (int i = 1; i < jugadores; ++i) {
    p.mundos.push_back(mundo(i + 1, ip));
    rf::World& cliente = *p.mundos.back();
    red(cliente).JoinGame(ip);
    if (!p.hasta([&] { return cliente.activeSceneName() == "salaEspera" && red(cliente).jugador; }, 1200))
      return fallo("a client did not join");
  }
  auto todos = [&](auto&& cond) { return std::all_of(p.mundos.begin(), p.mundos.end(), [&](auto& w) { return cond(*w); }); };
  if (!p.hasta([&] {
        return todos([&](rf::World& w) {
          return w.activeSceneName() == "salaEspera" &&
                 static_cast<int>(w.findGameObjectsWithTag("jugador").size()) == jugadores;
        });
      }, 3000))
    return fallo("the clients did not all join");
  if (!clic(p.host(), kSala + "lista/mapas/" + gMapa) || !clic(p.host(), kSala + "Button - iniciarPartida"))
    return fallo("the map could not be chosen");
  if (!p.hasta([&] { return todos([](rf::World& w) { return w.activeSceneName() == gMapa; }); }, 6000))
    return fallo("not every peer reached the map");
  if (!gQuietos)
    for (auto& w : p.mundos) w->service<rf::Input>().pressButton("Correr", "bench");
  for (int i = 0; i < 900; ++i) p.paso();  // the drop and the landing, or the walk to the spawn points
  return true;
}

// `bots` bots of the host on the mesh in a ring around the host's player, which they find at once.
bool ponerBots(Partida& p, int bots) {
  if (bots == 0) return true;
  rf::World& w = p.host();
  rf::controladorAgentes* local = rf::controladorAgentes::Local(w);
  rf::GameObject* jugador = red(w).jugador.get();
  if (!local || !jugador) return false;
  const rf::Vec3 centro = jugador->transform().position();
  for (int i = 0; i < bots; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(bots);
    const rf::Vec3 punto = centro + rf::Vec3{std::cos(a), 0, std::sin(a)} * 14.0f;
    const std::optional<rf::NavHit> h = w.service<rf::Navigation>().samplePosition(punto, 20);
    local->GenerarBot(h ? h->position + rf::Vec3{0, 1, 0} : punto);
  }
  p.hasta([&] { return static_cast<int>(w.findObjectsOfType<rf::ZombiWithGun>().size()) == bots; }, 120);
  if (auto* admin = w.findObjectOfType<rf::AdministradorBots>(true)) admin->detectarBots();
  // The players outlive the bench: a battle-royale death would end the host's match.
  for (auto& m : p.mundos)
    for (rf::VidaJugador* v : m->findObjectsOfType<rf::VidaJugador>(true)) v->tiempoInvencible = 1e9f;
  for (int i = 0; i < 120; ++i) p.paso();  // they start and find their first targets
  return static_cast<int>(w.findObjectsOfType<rf::ZombiWithGun>().size()) == bots;
}

// Each player runs its own circle and, with `giro` degrees a second, turns its view as well,
// nodding up and down.
void dirigir(Partida& p, float t, float giro) {
  if (gQuietos) return;
  for (std::size_t i = gAnfitrionQuieto ? 1 : 0; i < p.mundos.size(); ++i) {
    const float a = t + static_cast<float>(i);
    p.mundos[i]->service<rf::Input>().setStick({std::cos(a), std::sin(a)});
    if (giro == 0) continue;
    rf::GameObject* jugador = red(*p.mundos[i]).jugador.get();
    rf::Transform* raiz = jugador ? jugador->transform().find("root") : nullptr;
    if (rf::Vista* vista = raiz ? raiz->gameObject().getComponent<rf::Vista>() : nullptr) {
      vista->yRot += giro * kDt;
      vista->xRot = 30 * std::sin(a);
    }
  }
}

// The host's frame in each phase, each its own function so that a profile (perf, callgrind) tells
// the back-to-back frames from the real-time ones (noipa: identical bodies would be merged).
[[gnu::noipa]] void hostFrameBackToBack(rf::World& host) {
  host.step(kDt);
  asm volatile("");  // no tail call: the frame stays on the stack
}
[[gnu::noipa]] void hostFrameRealtime(rf::World& host) {
  host.step(kDt);
  asm volatile("");
}

struct Figures {
  double gamePerCpu = 0;    // host world: game seconds per CPU second
  double heapPerFrame = 0;  // host world's heap calls per frame
  double stepMicros[rf::FrameProfile::kSteps] = {};
  double frameMicros = 0;
  double allWorldsMicros = 0;  // every world's frame: each owner moves (and pushes out) its own player
  double realtimeCpuPercent = 0;  // host world, of one core
  // Real-time run, the mean over clients: what one client's socket received per second,
  // bytes at the IP level (each datagram's 28 bytes of IP and UDP header added).
  double clientDatagramsPerSecond = 0, clientIpBytesPerSecond = 0;
  double bytesPerClient = 0;      // host's sends per client per game second
  // Per game second of the measured frames: the host's frame and its split, microseconds.
  struct Segundo {
    double frameMicros = 0;
    double stepMicros[rf::FrameProfile::kSteps] = {};
  };
  std::vector<Segundo> segundos;
};

// The datagrams every client has received so far.
std::vector<rf::net::DatagramTotals> recibidos(Partida& p) {
  std::vector<rf::net::DatagramTotals> out;
  for (std::size_t k = 1; k < p.mundos.size(); ++k) out.push_back(p.mundos[k]->service<rf::NetworkSystem>().datagrams());
  return out;
}

struct Opciones {
  int jugadores = 1, bots = 0, frames = 600, repeat = 3;
  bool porSegundo = false;
  double realtime = 60;
  float giro = 0;  // degrees a second
  int frioMb = 0;   // megabytes swept through before each measured frame (0: none)
  std::string ip;  // empty: a free one
};

Figures medir(const Opciones& o) {
  const int jugadores = o.jugadores, bots = o.bots, frames = o.frames;
  const double realtimeSeconds = o.realtime;
  Figures f;
  Partida p;
  if (!empezar(p, jugadores, o.ip)) {
    std::fprintf(stderr, "bench_match: the match with %d players did not start\n", jugadores);
    std::exit(1);
  }
  if (!ponerBots(p, bots)) {
    std::fprintf(stderr, "bench_match: the %d bots did not all appear\n", bots);
    std::exit(1);
  }
  std::vector<std::pair<rf::ZombiWithGun*, rf::Vec3>> botsDesde;
  for (rf::ZombiWithGun* z : p.host().findObjectsOfType<rf::ZombiWithGun>())
    botsDesde.emplace_back(z, z->transform().position());
  const std::uint64_t enviados0 = p.host().service<rf::NetworkSystem>().stats().bytesSent;
  // The host's copies of the players, to check that they really ran.
  std::vector<std::pair<rf::GameObject*, rf::Vec3>> desde;
  for (rf::GameObject* go : p.host().findGameObjectsWithTag("jugador")) desde.emplace_back(go, go->transform().position());
  rf::FrameProfile profile, perfilSegundo;
  double cpu = 0, clientes = 0, cpuSegundo = 0;
  std::uint64_t heap = 0;
  float t = 0;
  std::vector<unsigned char> barrido(static_cast<std::size_t>(o.frioMb) << 20);
  for (int i = 0; i < frames; ++i) {
    dirigir(p, t += kDt, o.giro);
    const double k0 = threadSeconds();
    for (std::size_t k = 1; k < p.mundos.size(); ++k) p.mundos[k]->step(kDt);
    clientes += threadSeconds() - k0;
    // Evicts the caches as a sleep between real-time frames does.
    for (std::size_t b = 0; b < barrido.size(); b += 64) barrido[b] = static_cast<unsigned char>(barrido[b] + 1);
    const rf::FrameProfile antes = profile;
    p.host().setProfile(&profile);
    if (std::getenv("RF_HEAP_TRACE")) rf::bench::traceHeap(true);
    const std::uint64_t h0 = rf::bench::heapCalls();
    const double c0 = threadSeconds();
    hostFrameBackToBack(p.host());
    const double esteFrame = threadSeconds() - c0;
    cpu += esteFrame;
    heap += rf::bench::heapCalls() - h0;
    rf::bench::traceHeap(false);
    p.host().setProfile(nullptr);
    if (!o.porSegundo) continue;
    cpuSegundo += esteFrame;
    for (int s = 0; s < rf::FrameProfile::kSteps; ++s) perfilSegundo.ns[s] += profile.ns[s] - antes.ns[s];
    ++perfilSegundo.frames;
    if (perfilSegundo.frames == 60 || i + 1 == frames) {
      Figures::Segundo seg;
      const auto n = static_cast<double>(perfilSegundo.frames);
      seg.frameMicros = cpuSegundo / n * 1e6;
      for (int s = 0; s < rf::FrameProfile::kSteps; ++s) seg.stepMicros[s] = static_cast<double>(perfilSegundo.ns[s]) / 1000.0 / n;
      f.segundos.push_back(seg);
      // Under callgrind each second is its own dump: instruction counts that the machine's load
      // does not change.
      RF_DUMP_SEGUNDO(("second " + std::to_string(f.segundos.size())).c_str());
      perfilSegundo = {};
      cpuSegundo = 0;
    }
  }
  int corrieron = 0;
  for (auto& [go, p0] : desde) corrieron += rf::math::distance(go->transform().position(), p0) > 1;
  if (!gQuietos && corrieron < jugadores - (gAnfitrionQuieto ? 1 : 0))
    std::fprintf(stderr, "bench_match: only %d of %d players moved on the host\n", corrieron, jugadores);
  if (jugadores > 1)
    f.bytesPerClient = static_cast<double>(p.host().service<rf::NetworkSystem>().stats().bytesSent - enviados0) /
                       (jugadores - 1) / (frames * kDt);
  int botsMovidos = 0, disparos = 0;
  for (auto& [z, p0] : botsDesde) {
    botsMovidos += rf::math::distance(z->transform().position(), p0) > 1;
    disparos += z->disparos;
  }
  if (bots > 0)
    std::fprintf(stderr, "bench_match: %d of %d bots moved, %d shots\n", botsMovidos, bots, disparos);
  f.gamePerCpu = frames * kDt / cpu;
  f.heapPerFrame = static_cast<double>(heap) / frames;
  f.frameMicros = cpu / frames * 1e6;
  f.allWorldsMicros = (cpu + clientes) / frames * 1e6;
  for (int s = 0; s < rf::FrameProfile::kSteps; ++s)
    f.stepMicros[s] = static_cast<double>(profile.ns[s]) / 1000.0 / static_cast<double>(profile.frames);

  if (realtimeSeconds > 0) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto next = start;
    double hostCpu = 0;
    const auto antes = recibidos(p);
    while (Clock::now() - start < std::chrono::duration<double>(realtimeSeconds)) {
      dirigir(p, t += kDt, o.giro);
      for (std::size_t k = 1; k < p.mundos.size(); ++k) p.mundos[k]->step(kDt);
      const double c0 = threadSeconds();
      hostFrameRealtime(p.host());
      hostCpu += threadSeconds() - c0;
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    f.realtimeCpuPercent = hostCpu / elapsed * 100;
    const auto despues = recibidos(p);
    for (std::size_t k = 0; k < despues.size(); ++k) {
      const double n = static_cast<double>(despues[k].received - antes[k].received);
      f.clientDatagramsPerSecond += n / elapsed / static_cast<double>(despues.size());
      f.clientIpBytesPerSecond += (static_cast<double>(despues[k].bytesReceived - antes[k].bytesReceived) + 28 * n) /
                                  elapsed / static_cast<double>(despues.size());
    }
  }
  return f;
}

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  Opciones o;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--still") gQuietos = true;
    if (std::string(argv[i]) == "--per-second") o.porSegundo = true;
    if (std::string(argv[i]) == "--host-still") gAnfitrionQuieto = true;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    if (k == "--still" || k == "--per-second" || k == "--host-still") {
      --i;
      continue;
    }
    const char* v = argv[i + 1];
    if (k == "--players") o.jugadores = std::atoi(v);
    else if (k == "--bots") o.bots = std::atoi(v);
    else if (k == "--frames") o.frames = std::atoi(v);
    else if (k == "--repeat") o.repeat = std::atoi(v);
    else if (k == "--realtime-seconds") o.realtime = std::atof(v);
    else if (k == "--map") gMapa = v;
    else if (k == "--turn") o.giro = static_cast<float>(std::atof(v));
    else if (k == "--ip") o.ip = v;
    else if (k == "--cold") o.frioMb = std::atoi(v);
    else {
      std::fprintf(stderr, "bench_match: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  in_addr a{};
  if (o.jugadores < 1 || o.jugadores > 16 || o.bots < 0 || o.bots > 32 || o.frames < 1 || o.repeat < 1 ||
      o.frioMb < 0 || o.frioMb > 1024 ||
      !std::isfinite(o.giro) ||
      (!o.ip.empty() && (::inet_pton(AF_INET, o.ip.c_str(), &a) != 1 || o.ip.rfind("127.", 0) != 0))) {
    std::fprintf(stderr, "bench_match: --players 1..16, --bots 0..32, --frames and --repeat at least 1, "
                         "--turn a number, --ip a loopback address\n");
    return 2;
  }
  const int jugadores = o.jugadores, bots = o.bots;
  const double realtime = o.realtime;
  std::vector<Figures> runs;
  for (int r = 0; r < o.repeat; ++r) runs.push_back(medir(o));
  if (std::getenv("RF_HEAP_TRACE")) rf::bench::dumpHeapTraces(2, 40);
  auto med = [&](auto field) {
    std::vector<double> v;
    for (const Figures& f : runs) v.push_back(field(f));
    return mediana(v);
  };
  const std::string name = "match/" + gMapa + "/players:" + std::to_string(jugadores) +
                           (bots > 0 ? "/bots:" + std::to_string(bots) : std::string()) + (gQuietos ? "/still" : "") + (gAnfitrionQuieto && !gQuietos ? "/host_still" : "") +
                           (o.giro != 0 ? "/turning" : "");
  // One line per figure: name, value, unit (scripts/bench gathers them into its table).
  std::printf("%s/game_s_per_cpu_s,%.1f,x\n", name.c_str(), med([](const Figures& f) { return f.gamePerCpu; }));
  std::printf("%s/frame,%.1f,us\n", name.c_str(), med([](const Figures& f) { return f.frameMicros; }));
  std::printf("%s/frame_all_worlds,%.1f,us\n", name.c_str(), med([](const Figures& f) { return f.allWorldsMicros; }));
  for (int s = 0; s < rf::FrameProfile::kSteps; ++s)
    std::printf("%s/frame.%s,%.1f,us\n", name.c_str(), rf::FrameProfile::kNames[s],
                med([s](const Figures& f) { return f.stepMicros[s]; }));
  std::printf("%s/heap_calls_per_frame,%.2f,calls\n", name.c_str(), med([](const Figures& f) { return f.heapPerFrame; }));
  if (jugadores > 1)
    std::printf("%s/bytes_per_s_per_client,%.0f,B/s\n", name.c_str(),
                med([](const Figures& f) { return f.bytesPerClient; }));
  std::printf("%s/peak_memory,%.1f,MB\n", name.c_str(), static_cast<double>(peakKilobytes()) / 1024.0);
  if (realtime > 0)
    std::printf("%s/realtime_cpu,%.3f,%% of a core\n", name.c_str(),
                med([](const Figures& f) { return f.realtimeCpuPercent; }));
  if (o.porSegundo) {
    std::size_t segundos = runs.front().segundos.size();
    for (const Figures& f : runs) segundos = std::min(segundos, f.segundos.size());
    for (std::size_t k = 0; k < segundos; ++k) {
      const std::string seg = name + "/second:" + std::to_string(k + 1);
      std::printf("%s/frame,%.1f,us\n", seg.c_str(), med([k](const Figures& f) { return f.segundos[k].frameMicros; }));
      for (int s = 0; s < rf::FrameProfile::kSteps; ++s)
        std::printf("%s/frame.%s,%.1f,us\n", seg.c_str(), rf::FrameProfile::kNames[s],
                    med([k, s](const Figures& f) { return f.segundos[k].stepMicros[s]; }));
    }
  }
  if (realtime > 0 && jugadores > 1) {
    std::printf("%s/client_received_datagrams,%.1f,per s\n", name.c_str(),
                med([](const Figures& f) { return f.clientDatagramsPerSecond; }));
    std::printf("%s/client_received_ip_bytes,%.0f,B/s\n", name.c_str(),
                med([](const Figures& f) { return f.clientIpBytesPerSecond; }));
  }
  return 0;
}
