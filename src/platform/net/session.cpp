// Handshake, batching and wire-rule enforcement; see session.hpp.
#include "platform/net/session.hpp"

#include "platform/net/timeouts.hpp"

namespace rf::net {

namespace {

constexpr auto u8(MessageType t) { return static_cast<std::uint8_t>(t); }

}  // namespace

Session::Session(Transport& transport, LogFn log, ClockFn clock)
    : transport_(transport), log_(std::move(log)), clock_(clock ? std::move(clock) : ClockFn(steadyMs)) {}

Session::~Session() { transport_.close(static_cast<std::uint32_t>(CloseCode::Normal)); }

bool Session::startServer(const Endpoint& local, std::size_t maxClients, std::string& error) {
  if (role_ != Role::Idle) {
    error = "already running";
    return false;
  }
  // A few spare slots so that a client over the limit hears "full" instead of silence.
  if (!transport_.listen(local, maxClients + 4, error)) return false;
  role_ = Role::Server;
  maxClients_ = maxClients;
  return true;
}

bool Session::startClient(const Endpoint& server, const Endpoint& local, std::string& error) {
  if (role_ != Role::Idle) {
    error = "already running";
    return false;
  }
  auto id = transport_.connect(server, local, error);
  if (!id) return false;
  role_ = Role::Client;
  serverId_ = *id;
  peers_[*id].openedMs = clock_();
  return true;
}

void Session::stop() {
  if (role_ == Role::Idle) return;
  flush();
  transport_.close(static_cast<std::uint32_t>(CloseCode::Normal));
  peers_.clear();
  crowded_.clear();
  role_ = Role::Idle;
  serverId_ = kNoConnection;
  serverLost_ = false;
}

void Session::poll(SessionEvents& events) {
  events_ = &events;
  transport_.poll(*this);
  if (serverLost_) {
    // Nothing is left to talk to: free the socket so the client can start again.
    serverLost_ = false;
    transport_.close(static_cast<std::uint32_t>(CloseCode::Normal));
    peers_.clear();
    role_ = Role::Idle;
  }
  const std::uint64_t now = clock_();
  const std::uint32_t limit = handshakeTimeoutMs(transport_.faults());
  std::vector<ConnectionId> late;
  for (auto& [id, peer] : peers_)
    if (!peer.ready && !peer.closing && now - peer.openedMs > limit) late.push_back(id);
  for (ConnectionId id : late) {
    log_("Closed " + describe(id) + ": no handshake within " + std::to_string(limit) + " ms");
    peers_[id].pendingError = NetError::HandshakeTimeout;
    close(id, CloseCode::HandshakeTimeout);
  }
  events_ = nullptr;
}

void Session::onConnected(ConnectionId id) {
  if (role_ == Role::Server && tooManyPending(id)) return;
  Peer& peer = peers_[id];
  peer.openedMs = clock_();
  if (role_ == Role::Client) {
    ByteWriter hello(16);
    hello.u32(kProtocolMagic);
    hello.varU32(version_);
    sendNow(id, Channel::Reliable, u8(MessageType::Hello), hello.data());
  }
}

bool Session::tooManyPending(ConnectionId id) {
  const auto info = transport_.info(id);
  if (!info) return false;
  std::size_t pending = 0;
  for (auto& [other, peer] : peers_)
    if (!peer.ready && !peer.closing)
      if (auto i = transport_.info(other); i && i->remote.host == info->remote.host) ++pending;
  if (pending < kPendingPerAddress) return false;
  // One machine opening connections it never finishes would fill every slot.
  if (crowded_.insert(info->remote.host).second)
    log_("Refused connections from " + info->remote.host + ": " + std::to_string(pending) +
         " of its connections are still in their handshake");
  transport_.disconnect(id, static_cast<std::uint32_t>(CloseCode::Refused));
  return true;
}

void Session::onDisconnected(ConnectionId id, DisconnectReason reason, std::uint32_t code) {
  auto it = peers_.find(id);
  if (it == peers_.end() && !(role_ == Role::Client && id == serverId_)) return;
  NetError error = NetError::None;
  bool wasReady = false;
  if (it != peers_.end()) {
    error = it->second.pendingError;
    wasReady = it->second.ready;
    peers_.erase(it);
  }
  switch (reason) {
    case DisconnectReason::Local: break;
    case DisconnectReason::Remote: error = errorFromCode(code); break;
    case DisconnectReason::Timeout: error = NetError::Timeout; break;
    case DisconnectReason::ConnectFailed: error = NetError::ConnectFailed; break;
  }
  if (reason != DisconnectReason::Local && error != NetError::None)
    log_("Lost " + std::string(role_ == Role::Client ? "the server" : "connection " + std::to_string(id)) +
         ": " + errorName(error));
  if (role_ == Role::Client && id == serverId_) {
    serverId_ = kNoConnection;
    serverLost_ = true;
  }
  if (events_) events_->onPeerClosed(id, error, wasReady);
}

void Session::onReceived(ConnectionId id, Channel channel, std::span<const std::uint8_t> data) {
  auto it = peers_.find(id);
  if (it == peers_.end() || it->second.closing) return;
  (void)channel;
  stats_.bytesReceived += data.size();
  ++stats_.packetsReceived;
  auto fault = forEachMessage(data, [&](FramedMessage& m) {
    auto p = peers_.find(id);
    if (p == peers_.end() || p->second.closing) return false;
    Peer& peer = p->second;
    if (m.type < u8(MessageType::FirstUser)) return handleHandshake(id, peer, m.type, m.payload);
    if (!peer.ready) {
      protocolError(id, "message of type " + std::to_string(m.type) + " before the handshake");
      return false;
    }
    if (!allowed_[m.type]) {
      protocolError(id, "unknown message type " + std::to_string(m.type));
      return false;
    }
    ++stats_.messagesReceived;
    const bool accepted = events_ && events_->onMessage(id, m.type, m.payload);
    // The handler may have closed this connection itself; then there is nothing more to say.
    auto again = peers_.find(id);
    if (again == peers_.end() || again->second.closing) return false;
    if (!accepted || !m.payload.ok() || !m.payload.atEnd()) {
      protocolError(id, "malformed message of type " + std::to_string(m.type));
      return false;
    }
    return true;
  });
  if (fault) protocolError(id, *fault);
}

bool Session::handleHandshake(ConnectionId id, Peer& peer, std::uint8_t type, ByteReader& payload) {
  const bool server = role_ == Role::Server;
  if (peer.ready || type != u8(server ? MessageType::Hello : MessageType::Welcome)) {
    if (!server && !peer.ready && type == u8(MessageType::Refuse)) {
      const std::uint32_t theirs = payload.varU32();
      if (!payload.ok() || !payload.atEnd()) {
        protocolError(id, "malformed refusal");
        return false;
      }
      log_("The server refused this client: it speaks protocol version " + std::to_string(theirs) +
           ", this build speaks " + std::to_string(version_));
      peer.pendingError = NetError::VersionMismatch;
      close(id, CloseCode::VersionMismatch);
      return false;
    }
    protocolError(id, "unexpected handshake message " + std::to_string(type));
    return false;
  }
  if (server) {
    const std::uint32_t magic = payload.u32();
    const std::uint32_t version = payload.varU32();
    if (!payload.ok() || !payload.atEnd() || magic != kProtocolMagic) {
      protocolError(id, "not a Refriega handshake");
      return false;
    }
    if (version != version_) {
      log_("Refused " + describe(id) + ": it speaks protocol version " + std::to_string(version) +
           ", this build speaks " + std::to_string(version_));
      ByteWriter refuse(8);
      refuse.varU32(version_);
      sendNow(id, Channel::Reliable, u8(MessageType::Refuse), refuse.data());
      peer.pendingError = NetError::VersionMismatch;
      close(id, CloseCode::VersionMismatch);
      return false;
    }
    if (readyPeers().size() >= maxClients_) {
      log_("Refused " + describe(id) + ": the server is full (" + std::to_string(maxClients_) + ")");
      peer.pendingError = NetError::ServerFull;
      close(id, CloseCode::ServerFull);
      return false;
    }
    ByteWriter welcome(16);
    welcome.varU32(version_);
    welcome.varU32(id);
    sendNow(id, Channel::Reliable, u8(MessageType::Welcome), welcome.data());
  } else {
    const std::uint32_t version = payload.varU32();
    payload.varU32();  // the id the server knows us by; only for its logs
    if (!payload.ok() || !payload.atEnd()) {
      protocolError(id, "malformed welcome");
      return false;
    }
    if (version != version_) {
      log_("Refused the server: it speaks protocol version " + std::to_string(version) +
           ", this build speaks " + std::to_string(version_));
      peer.pendingError = NetError::VersionMismatch;
      close(id, CloseCode::VersionMismatch);
      return false;
    }
  }
  peer.ready = true;
  if (events_) events_->onPeerReady(id);
  return true;
}

void Session::protocolError(ConnectionId id, const std::string& what) {
  auto it = peers_.find(id);
  if (it == peers_.end() || it->second.closing) return;
  log_("Closed " + describe(id) + ": " + what);
  it->second.pendingError = NetError::ProtocolError;
  close(id, CloseCode::ProtocolError);
}

bool Session::send(ConnectionId id, Channel channel, std::uint8_t type,
                   std::span<const std::uint8_t> payload) {
  auto it = peers_.find(id);
  if (it == peers_.end() || !it->second.ready || it->second.closing) return false;
  if (payload.size() > kMaxMessageBytes) {
    log_("Not sent: message of type " + std::to_string(type) + " is " +
         std::to_string(payload.size()) + " bytes (limit " + std::to_string(kMaxMessageBytes) + ")");
    return false;
  }
  ByteWriter& batch = it->second.batch[static_cast<std::size_t>(channel)];
  if (appendMessage(batch, type, payload)) return true;
  flushPeer(id, it->second);
  if (appendMessage(batch, type, payload)) return true;
  // Bigger than a whole unreliable batch: it goes alone (ENet fragments it).
  ByteWriter alone(kMaxPacketBytes);
  appendMessage(alone, type, payload);
  return transmit(id, channel, alone.data());
}

bool Session::transmit(ConnectionId id, Channel channel, std::span<const std::uint8_t> packet) {
  if (!transport_.send(id, channel, packet)) return false;
  stats_.bytesSent += packet.size();
  ++stats_.packetsSent;
  return true;
}

void Session::sendNow(ConnectionId id, Channel channel, std::uint8_t type,
                      std::span<const std::uint8_t> payload) {
  ByteWriter packet(kMaxPacketBytes);
  appendMessage(packet, type, payload);
  transmit(id, channel, packet.data());
}

void Session::flushPeer(ConnectionId id, Peer& peer) {
  for (std::size_t c = 0; c < kChannelCount; ++c) {
    if (peer.batch[c].size() == 0) continue;
    transmit(id, static_cast<Channel>(c), peer.batch[c].data());
    peer.batch[c].clear();
  }
}

void Session::flush() {
  for (auto& [id, peer] : peers_)
    if (!peer.closing) flushPeer(id, peer);
  transport_.flush();
}

void Session::close(ConnectionId id, CloseCode code) {
  auto it = peers_.find(id);
  if (it == peers_.end() || it->second.closing) return;
  flushPeer(id, it->second);
  it->second.closing = true;
  transport_.disconnect(id, static_cast<std::uint32_t>(code));
}

std::vector<ConnectionId> Session::readyPeers() const {
  std::vector<ConnectionId> ids;
  for (auto& [id, peer] : peers_)
    if (peer.ready && !peer.closing) ids.push_back(id);
  return ids;
}

bool Session::isReady(ConnectionId id) const {
  auto it = peers_.find(id);
  return it != peers_.end() && it->second.ready && !it->second.closing;
}

std::string Session::describe(ConnectionId id) const {
  if (auto info = transport_.info(id))
    return "connection " + std::to_string(id) + " (" + info->remote.text() + ")";
  return "connection " + std::to_string(id);
}

void Session::receiveForTest(SessionEvents& events, ConnectionId id, Channel channel,
                             std::span<const std::uint8_t> data) {
  events_ = &events;
  onReceived(id, channel, data);
  events_ = nullptr;
}

}  // namespace rf::net
