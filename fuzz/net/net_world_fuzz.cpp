// Feeds arbitrary messages to a world's networking layer from a peer that finished the
// handshake: as the server to a client world (spawns, state, client calls, scene changes), or as
// a client to a host world (ready, commands, transforms).
#include "platform/console/console.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/net/memory_transport.hpp"
#include "platform/net/network_behaviour.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"
#include "platform/net/network_transform.hpp"
#include "platform/net/session.hpp"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace rf;

namespace {

class Todo : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "Todo";
  int a = 0;
  std::uint32_t b = 9999;
  float c = 0;
  bool d = false;
  std::string e;
  Vec3 f{0, 0, 0};
  Quat g{1, 0, 0, 0};
  Ref<GameObject> h;
  static void describe(TypeBuilder<Todo>& t) {
    t.inherit<NetworkBehaviour>();
    NetTable(t)
        .command("CmdA", &Todo::CmdA)
        .command("CmdB", &Todo::CmdB)
        .clientCall("RpcA", &Todo::CmdA)
        .clientCall("RpcB", &Todo::CmdB)
        .syncVar("a", &Todo::a, &Todo::OnA)
        .syncVar("b", &Todo::b)
        .syncVar("c", &Todo::c)
        .syncVar("d", &Todo::d)
        .syncVar("e", &Todo::e)
        .syncVar("f", &Todo::f)
        .syncVar("g", &Todo::g)
        .syncVar("h", &Todo::h);
  }
  void CmdA(std::int32_t, std::uint32_t, float, bool, std::string) {}
  void CmdB(Vec3, Quat, Ref<GameObject>, Ref<NetworkIdentity>) {}
  void OnA(int) {}
};

struct Quiet : net::SessionEvents {
  void onPeerReady(net::ConnectionId id) override { ready = id; }
  void onPeerClosed(net::ConnectionId, net::NetError, bool) override {}
  bool onMessage(net::ConnectionId, std::uint8_t, net::ByteReader& r) override {
    r.sub(r.remaining());
    return true;
  }
  net::ConnectionId ready = net::kNoConnection;
};

struct Silent : LogSink {
  void write(std::string_view) override {}
};

const std::string& assets() {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("rf_net_world_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "templates");
    std::filesystem::create_directories(d / "scenes");
    std::ofstream(d / "templates/p.json") << R"({"name": "p", "components": [{"type": "NetworkIdentity"},
        {"type": "NetworkTransform"}, {"type": "Todo"}, {"type": "Todo"}]})";
    std::ofstream(d / "scenes/s.json") << R"({"objects": [{"name": "t", "components": [
        {"type": "NetworkIdentity", "sceneId": 3}, {"type": "Todo"}]}]})";
    return d.string();
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static ComponentRegistry registry = [] {
    ComponentRegistry r;
    r.add<NetworkIdentity>().add<NetworkTransform>().add<Todo>();
    return r;
  }();
  net::MemoryHub hub;
  WorldConfig config;
  config.assetsDir = assets();
  config.registry = &registry;
  config.logSink = std::make_shared<Silent>();
  World world(std::move(config));
  world.service<Console>();
  auto& sys = world.service<NetworkSystem>();
  sys.setTransportFactory([&hub] { return std::make_unique<net::MemoryTransport>(hub); });
  world.loadSceneNow("s");

  net::MemoryTransport rawTransport(hub);
  net::Session raw(rawTransport, [](const std::string&) {}, [&hub] { return hub.nowMs(); });
  Quiet quiet;
  std::string error;
  const bool worldIsClient = data[0] & 1;
  if (worldIsClient) {
    raw.startServer({"memory", 9}, 4, error);
    sys.startClient({"memory", 9}, {}, error);
  } else {
    sys.startServer({"memory", 9}, 4, true, error);
    raw.startClient({"memory", 9}, {}, error);
  }
  for (int i = 0; i < 6 && quiet.ready == net::kNoConnection; ++i) {
    world.step(0.01f);
    raw.poll(quiet);
    raw.flush();
    hub.advance(1);
  }
  if (quiet.ready == net::kNoConnection) return 0;
  // The rest: messages of [type offset][length][payload].
  std::size_t at = 1;
  while (at + 2 <= size) {
    const auto type = static_cast<std::uint8_t>(16 + data[at] % 9);
    const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
    raw.send(quiet.ready, (data[at] & 0x80) ? net::Channel::Unreliable : net::Channel::Reliable, type,
             {data + at + 2, length});
    at += 2 + length;
    raw.flush();
    world.step(0.01f);
    raw.poll(quiet);
    hub.advance(1);
  }
  world.step(0.01f);
  return 0;
}
