// Feeds arbitrary messages to a world's networking layer from a peer that finished the
// handshake, with the game's own components and assets, so that whatever networked component
// the player template gains is fuzzed with it:
// - as a client to a host world in the waiting room that holds a real player object for it
//   beside the host's own (Ready, commands on either player, transforms, anything else), or
// - as the server to a client world (spawns, state, client calls, scene changes).
#include "game_components.hpp"
#include "platform/app/platform_modules.hpp"
#include "platform/console/console.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/net/memory_transport.hpp"
#include "platform/net/network_behaviour.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"
#include "platform/net/session.hpp"

#include <algorithm>

using namespace rf;

namespace {

struct Quiet : net::SessionEvents {
  void onPeerReady(net::ConnectionId id) override { ready = id; }
  void onPeerClosed(net::ConnectionId, net::NetError, bool) override { closed = true; }
  bool onMessage(net::ConnectionId, std::uint8_t, net::ByteReader& r) override {
    r.sub(r.remaining());
    return true;
  }
  net::ConnectionId ready = net::kNoConnection;
  bool closed = false;
};

struct Silent : LogSink {
  void write(std::string_view) override {}
};

const ComponentRegistry& registry() {
  static const ComponentRegistry r = [] {
    ComponentRegistry reg;
    registerPlatformComponents(reg);
    registerGameComponents(reg);
    return reg;
  }();
  return r;
}

// Reads the input from the front; zeros once it runs out.
struct Input {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  bool more() const { return at < size; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  std::span<const std::uint8_t> bytes(std::size_t n) {
    n = std::min(n, size - std::min(at, size));
    std::span<const std::uint8_t> s{data + at, n};
    at += n;
    return s;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  net::MemoryHub hub;
  WorldConfig config;
  config.assetsDir = REFRIEGA_ASSETS;
  config.registry = &registry();
  config.logSink = std::make_shared<Silent>();
  World world(std::move(config));
  world.service<Console>();
  auto& sys = world.service<NetworkSystem>();
  sys.setTransportFactory([&hub] { return std::make_unique<net::MemoryTransport>(hub); });

  net::MemoryTransport rawTransport(hub);
  net::Session raw(rawTransport, [](const std::string&) {}, [&hub] { return hub.nowMs(); });
  for (int t = 0; t < 256; ++t) raw.allow(static_cast<std::uint8_t>(t));
  Quiet quiet;
  std::string error;
  Input in{data, size};
  const bool worldIsClient = in.byte() & 1;
  if (worldIsClient) {
    world.loadSceneNow("menu");
    raw.startServer({"memory", 9}, 4, error);
    sys.startClient({"memory", 9}, {}, error);
  } else {
    world.loadSceneNow("salaEspera");
    sys.startServer({"memory", 9}, 4, true, error);
    raw.startClient({"memory", 9}, {}, error);
  }
  auto exchange = [&] {
    raw.flush();
    world.step(0.01f);
    raw.poll(quiet);
    hub.advance(1);
  };
  for (int i = 0; i < 6 && quiet.ready == net::kNoConnection; ++i) exchange();
  if (quiet.ready == net::kNoConnection) return 0;

  // The host's player and the peer's, both of the real template.
  std::uint32_t own = 0, hosts = 0;
  std::vector<std::uint32_t> components;  // message index -> how many commands its class has
  if (!worldIsClient) {
    net::ByteWriter ready(300);
    ready.string(world.activeSceneName(), 256);
    raw.send(quiet.ready, net::Channel::Reliable, static_cast<std::uint8_t>(NetMessage::Ready), ready.data());
    exchange();
    const auto conns = sys.connections();
    const auto peer = std::find_if(conns.begin(), conns.end(), [](auto c) { return c != NetworkSystem::kHostConnection; });
    if (peer == conns.end()) return 0;
    Template player = world.loadTemplate("player");
    for (std::uint32_t owner : {NetworkSystem::kHostConnection, *peer}) {
      GameObject* go = world.instantiate(player);
      if (!go || !sys.spawn(*go, owner, true)) return 0;
      (owner == *peer ? own : hosts) = go->getComponent<NetworkIdentity>()->netId();
      if (owner == *peer)
        for (NetworkBehaviour* b : go->getComponentsInChildren<NetworkBehaviour>(true))
          components.push_back(b->table() ? static_cast<std::uint32_t>(b->table()->commands.size()) : 0);
    }
    exchange();
  }

  // The rest, message by message: [kind][length][payload]. On a host world most kinds aim at a
  // real target (its own player, the host's, a component and one of its commands); the others,
  // and every kind on a client world, are a raw message of one of the layer's types.
  while (in.more() && !quiet.closed) {
    const std::uint8_t kind = in.byte();
    const std::size_t length = in.byte();
    net::ByteWriter w(net::kMaxMessageBytes);
    NetMessage type = static_cast<NetMessage>(16 + kind % 9);
    net::Channel channel = (kind & 0x80) ? net::Channel::Unreliable : net::Channel::Reliable;
    const int aimed = worldIsClient || components.empty() ? -1 : (kind >> 4) & 7;
    if (aimed == 0 || aimed == 1 || aimed == 2) {
      // A command through its own player (or the host's, to be refused), named by index.
      const std::uint32_t c = in.byte() % components.size();
      const std::uint32_t m = components[c] ? in.byte() % components[c] : in.byte();
      type = NetMessage::Command;
      channel = net::Channel::Reliable;
      w.varU32(aimed == 2 ? hosts : own);
      w.varU32(c);
      w.varU32(m);
    } else if (aimed == 3) {
      type = NetMessage::Transform;
      channel = net::Channel::Unreliable;
      w.varU32(kind & 1 ? hosts : own);
    } else if (aimed == 4) {
      type = NetMessage::Ready;
      channel = net::Channel::Reliable;
      if (kind & 1) {
        w.string(world.activeSceneName(), 256);
        raw.send(quiet.ready, channel, static_cast<std::uint8_t>(type), w.data());
        exchange();
        continue;
      }
    }
    w.bytes(in.bytes(length));
    raw.send(quiet.ready, channel, static_cast<std::uint8_t>(type), w.data());
    exchange();
  }
  world.step(0.01f);
  return 0;
}
