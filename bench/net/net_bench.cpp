// Network figures over ENet on loopback, a host and a client as worlds in this process:
// bytes a client receives per second with 8 moving, turning objects; the game's look relay
// (SincronizarGiro) per client; the round trip of a command answered by a client call; messages
// per second through one host.
#include "platform/console/console.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/net/network_behaviour.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_manager.hpp"
#include "platform/net/network_system.hpp"
#include "platform/net/network_transform.hpp"
#include "platform/net/net_test_util.hpp"
#include "player/SincronizarGiro.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace rf;

namespace {

struct Counts {
  int replies = 0;
  int commands = 0;
};
const PerWorld<Counts> kCounts;

// A player-like object: a look direction sent ten times a second (as the camera look does),
// and a command answered by a client call.
class Movil : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "Movil";
  static void describe(TypeBuilder<Movil>& b) {
    b.inherit<NetworkBehaviour>();
    NetTable(b)
        .command("CmdPing", &Movil::CmdPing)
        .clientCall("RpcPong", &Movil::RpcPong)
        .clientCall("RpcRotar", &Movil::RpcRotar);
  }
  void CmdPing(std::int32_t n) {
    ++kCounts(world()).commands;
    if (n >= 0) clientCall(&Movil::RpcPong, n);
  }
  void RpcPong(std::int32_t) { ++kCounts(world()).replies; }
  void RpcRotar(Vec3) {}
};

// A host with one client connected, both in the waiting room with their player objects.
class Match {
public:
  // `jugador`: the player template; the default is a bare Movil.
  explicit Match(const std::string& jugador = R"({"name": "player", "components": [{"type": "NetworkIdentity"},
        {"type": "NetworkTransform"}, {"type": "Movil"}]})") {
    dir_ = std::filesystem::temp_directory_path() / ("rf_net_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "scenes");
    std::filesystem::create_directories(dir_ / "templates");
    registry_.add<NetworkManager>().add<NetworkIdentity>().add<NetworkTransform>().add<Movil>().add<SincronizarGiro>();
    const std::uint16_t port = net::test::freeUdpPort();
    write("templates/player.json", jugador);
    write("templates/movil.json", R"({"name": "movil", "components": [{"type": "NetworkIdentity"},
        {"type": "NetworkTransform", "clientAuthority": false}, {"type": "Movil"}]})");
    write("scenes/menu.json", R"({"objects": [{"name": "red", "components": [{"type": "NetworkManager",
        "networkPort": )" + std::to_string(port) + R"(, "playerPrefab": "player"}]}]})");
    write("scenes/salaEspera.json", R"({"objects": []})");
    host = make(1, "127.0.0.1");
    client = make(2, "127.0.0.2");
    host->findObjectOfType<NetworkManager>(true)->startHost();
    for (int i = 0; i < 5; ++i) step();
    client->findObjectOfType<NetworkManager>(true)->startClient();
    while (client->service<NetworkSystem>().spawned().size() < 2) step();
    for (auto* id : client->service<NetworkSystem>().spawned())
      if (id->isLocalPlayer()) {
        clientPlayer = id->gameObject().getComponent<Movil>();
        clientObject = &id->gameObject();
      }
  }
  ~Match() {
    client.reset();
    host.reset();
    std::filesystem::remove_all(dir_);
  }
  void step() {
    host->step(1.0f / 60);
    client->step(1.0f / 60);
  }

  std::unique_ptr<World> host, client;
  Movil* clientPlayer = nullptr;
  GameObject* clientObject = nullptr;

private:
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  std::unique_ptr<World> make(int peer, const std::string& ip) {
    WorldConfig c;
    c.peer = peer;
    c.assetsDir = dir_.string();
    c.registry = &registry_;
    c.logSink = std::make_shared<Quiet>();
    c.settings["ip"] = ip;
    auto w = std::make_unique<World>(std::move(c));
    w->service<Console>();
    w->service<NetworkSystem>();
    w->loadSceneNow("menu");
    return w;
  }
  struct Quiet : LogSink {
    void write(std::string_view) override {}
  };
  std::filesystem::path dir_;
  ComponentRegistry registry_;
};

// One iteration is one simulated second at 60 frames.
void BM_BytesPerClientWithEightMovingObjects(benchmark::State& state) {
  Match m;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 8; ++i) {
    GameObject* go = m.host->instantiate(m.host->loadTemplate("movil"));
    m.host->service<NetworkSystem>().spawn(*go);
    objects.push_back(go);
  }
  for (int i = 0; i < 30; ++i) m.step();
  const auto before = m.host->service<NetworkSystem>().stats();
  int frame = 0;
  for (auto _ : state) {
    for (int f = 0; f < 60; ++f, ++frame) {
      for (std::size_t i = 0; i < objects.size(); ++i) {
        const float t = frame / 60.0f + static_cast<float>(i);
        objects[i]->transform().setPositionAndRotation(
            Vec3(std::sin(t) * 10, 0, std::cos(t) * 10),
            glm::angleAxis(t, Vec3(0, 1, 0)));
        // The camera look relay: ten times a second per object.
        if (frame % 6 == 0)
          objects[i]->getComponent<Movil>()->clientCall(&Movil::RpcRotar, Vec3(t, t * 2, 0));
      }
      m.step();
    }
  }
  const auto after = m.host->service<NetworkSystem>().stats();
  state.counters["bytes_per_s_per_client"] =
      static_cast<double>(after.bytesSent - before.bytesSent) / static_cast<double>(state.iterations());
  state.counters["packets_per_s_per_client"] =
      static_cast<double>(after.packetsSent - before.packetsSent) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BytesPerClientWithEightMovingObjects)->Unit(benchmark::kMillisecond)->Iterations(20);

// The camera look relay as the game sends it: the host's player and the client's turn all the
// time; each owner sends its camera's angles ten times a second and the host relays them to every
// client. Bytes the host sends to its one client, and the client sends up, per second; relay=0 is
// the same match with players that carry no relay.
void BM_LookRelayBytesPerClient(benchmark::State& state) {
  const bool relevo = state.range(0) != 0;
  Match m(std::string(R"({"name": "player", "components": [{"type": "NetworkIdentity"}, {"type": "NetworkTransform"})") +
          (relevo ? R"(, {"type": "SincronizarGiro"})" : "") +
          R"(], "children": [{"name": "root", "children": [{"name": "camara"}]}, {"name": "cuerpo"}]})");
  std::vector<Transform*> camaras;
  for (World* w : {m.host.get(), m.client.get()})
    for (auto* id : w->service<NetworkSystem>().spawned())
      if (id->isOwned() && id->isLocalPlayer()) camaras.push_back(id->transform().find("root/camara"));
  for (int i = 0; i < 30; ++i) m.step();
  const auto abajo = m.host->service<NetworkSystem>().stats();
  const auto arriba = m.client->service<NetworkSystem>().stats();
  int frame = 0;
  for (auto _ : state) {
    for (int f = 0; f < 60; ++f, ++frame) {
      for (Transform* c : camaras) c->setRotation(math::euler(std::sin(frame * 0.05f) * 30, frame * 2.0f, 0));
      m.step();
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes_down_per_s_per_client"] =
      static_cast<double>(m.host->service<NetworkSystem>().stats().bytesSent - abajo.bytesSent) / n;
  state.counters["bytes_up_per_s_per_client"] =
      static_cast<double>(m.client->service<NetworkSystem>().stats().bytesSent - arriba.bytesSent) / n;
}
BENCHMARK(BM_LookRelayBytesPerClient)->ArgName("relay")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CommandAnsweredByClientCall(benchmark::State& state) {
  Match m;
  Counts& c = kCounts(*m.client);
  for (auto _ : state) {
    const int want = c.replies + 1;
    m.clientPlayer->command(&Movil::CmdPing, 1);
    while (c.replies < want) m.step();
  }
}
BENCHMARK(BM_CommandAnsweredByClientCall)->Unit(benchmark::kMicrosecond);

void BM_MessagesThroughOneHost(benchmark::State& state) {
  Match m;
  Counts& c = kCounts(*m.host);
  const int perFrame = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const int want = c.commands + perFrame;
    for (int i = 0; i < perFrame; ++i) m.clientPlayer->command(&Movil::CmdPing, -1);
    while (c.commands < want) m.step();
  }
  state.SetItemsProcessed(state.iterations() * perFrame);
}
BENCHMARK(BM_MessagesThroughOneHost)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
