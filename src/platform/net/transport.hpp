// The datagram transport under the networking layer: connections, two channels, polled events.
#pragma once

#include "platform/net/fault_simulator.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rf::net {

// Names one connection of one transport. Ids start at 1 and are never reused by a transport,
// so a late event can't be mistaken for a newer connection.
using ConnectionId = std::uint32_t;
inline constexpr ConnectionId kNoConnection = 0;

enum class Channel : std::uint8_t {
  Reliable = 0,    // ordered, every message arrives once: spawns, commands, client calls, state
  Unreliable = 1,  // sequenced: late or lost messages are skipped; transforms
};
inline constexpr std::size_t kChannelCount = 2;

enum class DisconnectReason : std::uint8_t {
  Local,          // this side closed it
  Remote,         // the peer closed it; `code` says why
  Timeout,        // the peer went silent
  ConnectFailed,  // nobody answered the connection attempt
};
const char* toString(DisconnectReason r);

struct Endpoint {
  std::string host;  // dotted IPv4 for ENet; any name for the in-memory hub
  std::uint16_t port = 0;
  std::string text() const { return host + ":" + std::to_string(port); }
};

// What a poll hands to the layer above. Called back on the polling thread, in arrival order.
class TransportHandler {
public:
  virtual ~TransportHandler() = default;
  virtual void onConnected(ConnectionId id) = 0;
  // `code` is what the peer gave when it closed (Remote), else 0.
  virtual void onDisconnected(ConnectionId id, DisconnectReason reason, std::uint32_t code) = 0;
  virtual void onReceived(ConnectionId id, Channel channel, std::span<const std::uint8_t> data) = 0;
};

// What crossed the socket itself since the transport opened: whole datagrams, the transport's
// own headers and acknowledgements included (IP and UDP headers not).
struct DatagramTotals {
  std::uint64_t sent = 0, received = 0, bytesSent = 0, bytesReceived = 0;
};

struct ConnectionInfo {
  Endpoint remote;
  std::uint32_t roundTripMs = 0;
};

// Contract:
// - A transport is idle, listening (server) or a client of one server; close() returns it to idle.
// - listen/connect return false with a message in `error` when they can't start (port taken,
//   bad address); nothing is left half-open.
// - A client's connection shows up as onConnected once the server answered, or as
//   onDisconnected(ConnectFailed) when nobody did (within a few seconds).
// - send() queues; nothing leaves before flush() or the next poll(). Sending on an unknown or
//   closing connection is ignored and returns false.
// - disconnect(id, code) closes gracefully: what was queued before on the reliable channel is
//   still delivered, then the peer sees onDisconnected(Remote, code). No more events come for id
//   on this side except its onDisconnected(Local).
// - A peer that stays silent is dropped within 2 seconds (longer when the fault simulator
//   delays or loses packets, so a simulated bad link isn't taken for a dead one).
// - setSilenceGrace(id, true) widens that limit for one connection to kLoadGraceMs (or more
//   under faults) until it is called with false; unknown ids are ignored.
// - Handlers may call send/disconnect from inside poll().
class Transport {
public:
  virtual ~Transport() = default;

  virtual bool listen(const Endpoint& local, std::size_t maxConnections, std::string& error) = 0;
  // `local` chooses the address to send from (host "" or port 0: any).
  virtual std::optional<ConnectionId> connect(const Endpoint& remote, const Endpoint& local,
                                              std::string& error) = 0;
  virtual bool send(ConnectionId id, Channel channel, std::span<const std::uint8_t> data) = 0;
  virtual void disconnect(ConnectionId id, std::uint32_t code) = 0;
  virtual void poll(TransportHandler& handler) = 0;
  virtual void flush() = 0;
  // Drops every connection at once (peers see a Remote close with `code`) and returns to idle.
  virtual void close(std::uint32_t code) = 0;

  virtual bool isListening() const = 0;
  // The address actually bound (the port chosen when 0 was asked for); port 0 when idle.
  virtual Endpoint localEndpoint() const = 0;
  virtual std::optional<ConnectionInfo> info(ConnectionId id) const = 0;
  virtual std::vector<ConnectionId> connections() const = 0;
  // Peers in any state, those still connecting included.
  virtual std::size_t peerCount() const { return connections().size(); }
  // A descriptor that turns readable when a datagram arrives (for sleeping on it), or -1.
  virtual int waitHandle() const { return -1; }
  virtual DatagramTotals datagrams() const { return {}; }
  // Between frames: reads what has arrived and answers it at once (acknowledgements, pings), so
  // a round trip does not wait for the next poll; what it read is delivered by that poll.
  virtual void pump() {}
  // For a peer that may be busy loading a scene; see the contract.
  virtual void setSilenceGrace(ConnectionId id, bool on) = 0;

  // Applies to what this transport receives from now on.
  virtual void setFaults(const FaultSettings& settings) = 0;
  virtual const FaultSettings& faults() const = 0;
};

}  // namespace rf::net
