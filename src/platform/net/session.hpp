// One endpoint of the message layer over a Transport: the versioned handshake, batching of
// messages into packets, and closing any connection that breaks the wire rules.
#pragma once

#include "platform/net/protocol.hpp"
#include "platform/net/transport.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace rf::net {

// What the layer above hears. All calls come from inside Session::poll.
class SessionEvents {
public:
  virtual ~SessionEvents() = default;
  // The handshake finished: messages may flow both ways.
  virtual void onPeerReady(ConnectionId id) = 0;
  // The connection is gone. `wasReady` tells whether onPeerReady had been called for it.
  virtual void onPeerClosed(ConnectionId id, NetError error, bool wasReady) = 0;
  // One message of an allowed type from a ready peer. Read the whole payload; return false
  // (or leave the reader failed, or bytes unread) when it is malformed, and the connection
  // is closed with a log line.
  virtual bool onMessage(ConnectionId id, std::uint8_t type, ByteReader& payload) = 0;
};

// Contract:
// - A server accepts at most `maxClients` ready peers; more are refused with ServerFull.
// - A client's Hello carries kProtocolMagic and kProtocolVersion; the server answers Welcome,
//   or Refuse and a VersionMismatch close. Both sides log a refusal with both versions, and
//   a client refused that way reports NetError::VersionMismatch.
// - Any packet or message that breaks the framing, has a type nobody allowed, comes before
//   the handshake, or that onMessage rejects closes that connection (ProtocolError) with one
//   log line naming the connection and the fault. Other connections are untouched.
// - A server closes a connection at once when kPendingPerAddress others from its address are
//   still in their handshake, and any that has not finished it within handshakeTimeoutMs.
// - send() batches; flush() hands the batches to the transport and flushes it.
// - A client goes back to Idle at the end of the poll in which its server connection closed.
class Session final : private TransportHandler {
public:
  enum class Role : std::uint8_t { Idle, Server, Client };
  using LogFn = std::function<void(const std::string&)>;
  using ClockFn = std::function<std::uint64_t()>;  // milliseconds, monotonic

  Session(Transport& transport, LogFn log, ClockFn clock = {});
  ~Session() override;

  bool startServer(const Endpoint& local, std::size_t maxClients, std::string& error);
  bool startClient(const Endpoint& server, const Endpoint& local, std::string& error);
  // Closes every connection with CloseCode::Normal (queued messages go first) and goes idle.
  void stop();

  // Tests pose as another build with this; everyone else speaks kProtocolVersion.
  void setProtocolVersion(std::uint32_t version) { version_ = version; }

  // Message types the layer above understands; anything else closes the connection.
  void allow(std::uint8_t type) { allowed_[type] = true; }

  void poll(SessionEvents& events);
  // False when the message can never be sent (over kMaxMessageBytes, or no such ready peer).
  bool send(ConnectionId id, Channel channel, std::uint8_t type, std::span<const std::uint8_t> payload);
  void flush();
  void close(ConnectionId id, CloseCode code);

  // Totals since the session was made: what crossed the transport, headers of ENet excluded.
  struct Stats {
    std::uint64_t bytesSent = 0, bytesReceived = 0, packetsSent = 0, packetsReceived = 0;
    std::uint64_t messagesReceived = 0;
  };
  const Stats& stats() const { return stats_; }

  Role role() const { return role_; }
  Transport& transport() { return transport_; }
  std::vector<ConnectionId> readyPeers() const;
  bool isReady(ConnectionId id) const;
  // "127.0.0.2:51234" or "connection 3" when the transport no longer knows it.
  std::string describe(ConnectionId id) const;
  // The client's connection to its server (kNoConnection when not a connected client).
  ConnectionId serverConnection() const { return role_ == Role::Client ? serverId_ : kNoConnection; }

  // Used by the fuzz target and tests to feed a packet as if it came from `id`.
  void receiveForTest(SessionEvents& events, ConnectionId id, Channel channel,
                      std::span<const std::uint8_t> data);

  // Logs `what` and closes the connection as a protocol error.
  void protocolError(ConnectionId id, const std::string& what);

private:
  struct Peer {
    bool ready = false;
    std::uint64_t openedMs = 0;
    NetError pendingError = NetError::None;  // what we closed it for, reported on its close
    bool closing = false;
    ByteWriter batch[kChannelCount] = {ByteWriter(kMaxPacketBytes), ByteWriter(kUnreliableBatchBytes)};
  };

  void onConnected(ConnectionId id) override;
  void onDisconnected(ConnectionId id, DisconnectReason reason, std::uint32_t code) override;
  void onReceived(ConnectionId id, Channel channel, std::span<const std::uint8_t> data) override;

  bool handleHandshake(ConnectionId id, Peer& peer, std::uint8_t type, ByteReader& payload);
  bool tooManyPending(ConnectionId id);  // server: closes `id` when its address has enough
  void sendNow(ConnectionId id, Channel channel, std::uint8_t type,
               std::span<const std::uint8_t> payload);
  void flushPeer(ConnectionId id, Peer& peer);
  bool transmit(ConnectionId id, Channel channel, std::span<const std::uint8_t> packet);

  Transport& transport_;
  LogFn log_;
  ClockFn clock_;
  Role role_ = Role::Idle;
  std::size_t maxClients_ = 0;
  ConnectionId serverId_ = kNoConnection;
  bool serverLost_ = false;
  std::uint32_t version_ = kProtocolVersion;
  Stats stats_;  // set in the transport's callback, acted on after its poll
  std::map<ConnectionId, Peer> peers_;
  std::set<std::string> crowded_;  // addresses already logged for too many pending connections
  std::array<bool, 256> allowed_{};
  SessionEvents* events_ = nullptr;  // set during poll
};

}  // namespace rf::net
