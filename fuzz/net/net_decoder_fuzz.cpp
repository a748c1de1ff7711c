// Feeds arbitrary packets to a server's message layer, as if a connected client had sent them,
// before or after the handshake; every value decoder of the wire format gets its turn.
#include "platform/net/memory_transport.hpp"
#include "platform/net/pose_wire.hpp"
#include "platform/net/session.hpp"

#include <cstddef>
#include <cstdint>

using namespace rf::net;

namespace {

struct Decoders : SessionEvents {
  void onPeerReady(ConnectionId) override {}
  void onPeerClosed(ConnectionId, NetError, bool) override {}
  bool onMessage(ConnectionId, std::uint8_t type, ByteReader& r) override {
    // Each allowed type reads a different mix of values, as the real messages do.
    switch (type % 4) {
      case 0: r.varU32(); r.string(); r.boolean(); break;
      case 1: {
        PoseEntry e;
        while (!r.atEnd() && readPose(r, e)) {}
        break;
      }
      case 2: r.varI32(); r.vec3(); r.u16(); r.u32(); break;
      default: {
        const std::uint32_t n = r.varU32();
        for (std::uint32_t i = 0; i < n && r.ok(); ++i) (void)r.sub(r.u8());
      }
    }
    return r.ok();
  }
};

struct Quiet : SessionEvents {
  void onPeerReady(ConnectionId) override {}
  void onPeerClosed(ConnectionId, NetError, bool) override {}
  bool onMessage(ConnectionId, std::uint8_t, ByteReader&) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool handshake = data[0] & 1;
  MemoryHub hub;
  MemoryTransport serverTransport(hub), clientTransport(hub);
  auto clock = [&hub] { return hub.nowMs(); };
  Session server(serverTransport, [](const std::string&) {}, clock);
  Session client(clientTransport, [](const std::string&) {}, clock);
  for (int t = 16; t < 24; ++t) server.allow(static_cast<std::uint8_t>(t));
  std::string error;
  server.startServer({"memory", 0}, 4, error);
  client.startClient(serverTransport.localEndpoint(), {}, error);
  Decoders decoders;
  Quiet quiet;
  // Let the transport connect; with `handshake` let the sessions shake hands too.
  ConnectionId fromClient = kNoConnection;
  for (int i = 0; i < 4; ++i) {
    if (handshake || i == 0) client.poll(quiet);
    server.poll(decoders);
    if (!serverTransport.connections().empty()) fromClient = serverTransport.connections().front();
    hub.advance(1);
  }
  if (fromClient == kNoConnection) return 0;
  server.receiveForTest(decoders, fromClient, (data[0] & 2) ? Channel::Unreliable : Channel::Reliable,
                        {data + 1, size - 1});
  server.poll(decoders);
  return 0;
}
