// Shared helpers of the network tests: event recorders and a pump that waits on a condition.
#pragma once

#include "platform/net/enet_transport.hpp"
#include "platform/net/memory_transport.hpp"
#include "platform/net/transport.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace rf::net::test {

struct Recorder : TransportHandler {
  struct Closed {
    ConnectionId id;
    DisconnectReason reason;
    std::uint32_t code;
  };
  std::vector<ConnectionId> connected;
  std::vector<Closed> closed;
  std::vector<std::pair<Channel, std::vector<std::uint8_t>>> received;

  void onConnected(ConnectionId id) override { connected.push_back(id); }
  void onDisconnected(ConnectionId id, DisconnectReason r, std::uint32_t code) override {
    closed.push_back({id, r, code});
  }
  void onReceived(ConnectionId, Channel c, std::span<const std::uint8_t> d) override {
    received.emplace_back(c, std::vector<std::uint8_t>(d.begin(), d.end()));
  }
};

inline std::uint64_t steadyNowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Makes transports of one kind and moves their time on. Memory time is simulated (5 ms a tick);
// ENet time is real, so a tick sleeps a millisecond between polls.
class Harness {
public:
  virtual ~Harness() = default;
  virtual std::unique_ptr<Transport> make() = 0;
  virtual void tick() = 0;
  virtual std::uint64_t nowMs() = 0;
  virtual std::string name() const = 0;
  // Where a server of this kind listens in tests (port 0: chosen by the system).
  virtual Endpoint serverAt() const = 0;
  // An address nothing listens on.
  virtual Endpoint nobody() const = 0;
};

class MemoryHarness : public Harness {
public:
  std::unique_ptr<Transport> make() override { return std::make_unique<MemoryTransport>(hub); }
  void tick() override { hub.advance(5); }
  std::uint64_t nowMs() override { return hub.nowMs(); }
  std::string name() const override { return "memory"; }
  Endpoint serverAt() const override { return {"memory", 0}; }
  Endpoint nobody() const override { return {"memory", 1}; }
  MemoryHub hub;
};

class EnetHarness : public Harness {
public:
  std::unique_ptr<Transport> make() override { return std::make_unique<EnetTransport>(); }
  void tick() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
  std::uint64_t nowMs() override { return steadyNowMs(); }
  std::string name() const override { return "enet"; }
  Endpoint serverAt() const override { return {"127.0.0.1", 0}; }
  Endpoint nobody() const override;
};

// A loopback port that was free a moment ago (bound and released).
std::uint16_t freeUdpPort();

inline Endpoint EnetHarness::nobody() const { return {"127.0.0.1", freeUdpPort()}; }

// Polls every transport/handler pair each tick until `done` holds or `limitMs` of the harness's
// time passes. Returns whether `done` held.
struct Pumped {
  Transport* transport;
  TransportHandler* handler;
};
inline bool pumpUntil(Harness& h, std::vector<Pumped> parties, const std::function<bool()>& done,
                      std::uint64_t limitMs = 20000) {
  const std::uint64_t end = h.nowMs() + limitMs;
  while (!done()) {
    if (h.nowMs() > end) return false;
    for (auto& p : parties) {
      p.transport->poll(*p.handler);
      p.transport->flush();
    }
    h.tick();
  }
  return true;
}

}  // namespace rf::net::test
