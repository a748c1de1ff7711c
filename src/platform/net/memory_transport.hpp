// A transport between endpoints of one process, for unit tests: no sockets, hand-driven time.
#pragma once

#include "platform/net/fault_simulator.hpp"
#include "platform/net/transport.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rf::net {

class MemoryTransport;

// What several in-memory endpoints share: who listens where, and the clock. One hub per test;
// it must outlive its transports.
class MemoryHub {
public:
  MemoryHub() = default;
  MemoryHub(const MemoryHub&) = delete;
  MemoryHub& operator=(const MemoryHub&) = delete;

  std::uint64_t nowMs() const { return nowMs_; }
  void advance(std::uint64_t ms) { nowMs_ += ms; }

private:
  friend class MemoryTransport;
  std::uint32_t join(MemoryTransport* t);
  void leave(std::uint32_t endpoint);
  MemoryTransport* find(std::uint32_t endpoint) const;

  std::map<std::uint32_t, MemoryTransport*> endpoints_;  // by endpoint number
  std::map<std::string, std::uint32_t> listeners_;       // "host:port" -> endpoint number
  std::uint32_t nextEndpoint_ = 1;
  std::uint16_t nextPort_ = 40000;
  std::uint64_t nowMs_ = 0;
};

// Same contract as every Transport. A peer counts as silent when its owner stops polling it,
// which is how tests make a peer vanish. Faults apply to what this endpoint receives; the
// reliable channel turns losses into retransmission delay and keeps its order.
class MemoryTransport final : public Transport {
public:
  explicit MemoryTransport(MemoryHub& hub);
  ~MemoryTransport() override;

  bool listen(const Endpoint& local, std::size_t maxConnections, std::string& error) override;
  std::optional<ConnectionId> connect(const Endpoint& remote, const Endpoint& local,
                                      std::string& error) override;
  bool send(ConnectionId id, Channel channel, std::span<const std::uint8_t> data) override;
  void disconnect(ConnectionId id, std::uint32_t code) override;
  void poll(TransportHandler& handler) override;
  void flush() override {}
  void close(std::uint32_t code) override;

  bool isListening() const override { return listening_; }
  Endpoint localEndpoint() const override { return local_; }
  std::optional<ConnectionInfo> info(ConnectionId id) const override;
  std::vector<ConnectionId> connections() const override;
  void setSilenceGrace(ConnectionId id, bool on) override;

  void setFaults(const FaultSettings& settings) override { sim_.configure(settings); }
  const FaultSettings& faults() const override { return sim_.settings(); }

private:
  enum class Kind : std::uint8_t { Accept, Accepted, Data, Close };
  struct Item {
    Kind kind = Kind::Data;
    ConnectionId to = kNoConnection;  // this side's id (for Accept: the dialler's id)
    ConnectionId from = kNoConnection;
    std::uint32_t fromEndpoint = 0;
    Channel channel = Channel::Reliable;
    std::uint32_t seq = 0;  // unreliable sequence number
    std::uint32_t code = 0;
    std::vector<std::uint8_t> bytes;
  };
  struct Link {
    std::uint32_t peerEndpoint = 0;
    ConnectionId peerId = kNoConnection;  // the id the peer uses; 0 until it accepted
    Endpoint remote;
    bool open = false;          // handshake done, onConnected delivered
    bool closing = false;       // disconnect() called here
    std::uint32_t sendSeq = 0;  // last unreliable sequence number sent
    std::uint32_t recvSeq = 0;  // last unreliable sequence number delivered
    std::uint64_t reliableDue = 0;  // keeps the reliable channel in order
    std::uint64_t connectDeadline = 0;
    bool grace = false;  // loading a scene: the long silence limit applies
  };

  void deliver(std::uint32_t endpoint, Item item);  // into another endpoint's queue
  void receive(Item item);                          // into ours, through the fault simulator
  void dropLink(ConnectionId id);
  std::uint64_t silenceLimitMs(const Link& link) const;

  MemoryHub& hub_;
  std::uint32_t endpoint_ = 0;
  Endpoint local_;
  bool listening_ = false;
  std::size_t maxConnections_ = 0;
  std::map<ConnectionId, Link> links_;
  DelayQueue<Item> inbox_;
  std::vector<std::pair<ConnectionId, std::uint32_t>> localCloses_;  // to report on next poll
  std::vector<ConnectionId> failedConnects_;
  FaultSimulator sim_;
  ConnectionId nextId_ = 1;
  std::uint64_t lastPollMs_ = 0;
};

}  // namespace rf::net
