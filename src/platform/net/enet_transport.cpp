// ENet transport; see enet_transport.hpp. The fault simulator sits in ENet's receive intercept:
// each datagram is held in a delay queue, and when one falls due a one-byte "wake" datagram from
// a helper socket makes ENet call the intercept again, which hands ENet the due datagram instead.
#include "platform/net/enet_transport.hpp"

#include "platform/net/enet_datagram.hpp"
#include "platform/net/net_address.hpp"
#include "platform/net/packet_pool.hpp"
#include "platform/net/timeouts.hpp"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace rf::net {

namespace {

// Largest packet ENet will reassemble; anything bigger is dropped before it costs memory.
// The message layer has its own, smaller limit and closes the connection over it.
constexpr std::size_t kEnetMaxPacketBytes = 1u << 20;
constexpr std::uint32_t kPingIntervalMs = 250;
// Between two flushes no keep-alive goes out on its own: it waits for the next flush and rides
// in that datagram. A transport nobody flushes for this long pings from its polls again.
constexpr std::uint32_t kPingsWaitForFlushMs = 2 * kPingIntervalMs;
constexpr enet_uint32 kNoPing = 0x7fffffff;
constexpr int kListenReceiveBuffer = 4 << 20;
// One service call reads a bounded batch; a poll goes on while more is waiting, up to this long,
// so that a flood is read (and dropped) as fast as it comes.
constexpr std::uint32_t kDrainBudgetMs = 4;

std::string hostText(const ENetAddress& a) {
  char buf[64] = {};
  enet_address_get_host_ip(&a, buf, sizeof buf);
  return buf;
}

bool toEnetAddress(const Endpoint& e, ENetAddress& out, std::string& error) {
  out.port = e.port;
  if (e.host.empty() || e.host == "0.0.0.0") {
    out.host = ENET_HOST_ANY;
    return true;
  }
  if (!isValidIpv4(e.host)) {
    error = "\"" + e.host + "\" is not an IPv4 address";
    return false;
  }
  enet_address_set_host_ip(&out, e.host.c_str());
  return true;
}

struct Datagram {
  ENetAddress from{};
  std::vector<std::uint8_t> bytes;
};

// Where a command's payload length sits, for those that carry one (0: none).
std::size_t payloadLengthAt(std::uint8_t number) {
  switch (number) {
    case ENET_PROTOCOL_COMMAND_SEND_RELIABLE: return offsetof(ENetProtocolSendReliable, dataLength);
    case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE: return offsetof(ENetProtocolSendUnreliable, dataLength);
    case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED: return offsetof(ENetProtocolSendUnsequenced, dataLength);
    case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
    case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT: return offsetof(ENetProtocolSendFragment, dataLength);
    default: return 0;
  }
}

// Whether a datagram carries ENet's close. ENet drops whatever it has received from a peer and
// not yet handed up when the close comes, and a peer that closes right after its last messages
// sends both at once; so a close is held back until the next poll, after those messages.
bool carriesClose(const std::uint8_t* data, std::size_t length) {
  if (length < 2) return false;
  const std::uint16_t peerId = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
  if (peerId & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return false;  // no compressor here
  std::size_t at = (peerId & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
  while (at + sizeof(ENetProtocolCommandHeader) <= length) {
    const std::uint8_t number = data[at] & ENET_PROTOCOL_COMMAND_MASK;
    if (number >= ENET_PROTOCOL_COMMAND_COUNT) return false;
    const std::size_t size = enet_protocol_command_size(number);
    if (size == 0 || at + size > length) return false;
    if (number == ENET_PROTOCOL_COMMAND_DISCONNECT) return true;
    const std::size_t lengthAt = payloadLengthAt(number);
    const std::size_t payload = lengthAt ? static_cast<std::size_t>(data[at + lengthAt] << 8 | data[at + lengthAt + 1]) : 0;
    at += size + payload;
  }
  return false;
}
// Closes held back at once, at most: beyond that a flood of them is read as it comes.
constexpr std::size_t kHeldCloses = 64;
// Acknowledgements held for the next flush, at most; beyond that they go out as ENet sends them.
constexpr std::size_t kHeldAcks = 256;

}  // namespace

struct EnetTransport::Impl {
  ENetHost* host = nullptr;
  bool listening = false;
  std::map<ConnectionId, ENetPeer*> peers;
  std::map<ConnectionId, bool> open;  // onConnected delivered
  std::set<ConnectionId> graced;      // loading a scene: the long silence limit applies
  std::vector<ConnectionId> localCloses;
  ConnectionId nextId = 1;
  std::uint64_t lastFlushMs = 0;
  // Incoming connections still in ENet's own handshake, by slot: the connect id and when it was
  // first seen.
  std::map<std::size_t, std::pair<enet_uint32, std::uint64_t>> halfOpen;

  FaultSimulator sim;
  DelayQueue<Datagram> delayed;
  int wakeSocket = -1;
  sockaddr_in wakeFrom{};  // the helper socket's own address, to recognise wakes
  sockaddr_in wakeTo{};    // the host's address, where wakes go
  std::size_t wakesInFlight = 0;

  // ENet answers a reliable command or keep-alive in the poll that reads it, in a datagram of its
  // own. Between flushes those acknowledgements are taken off the commands as they come in and
  // queued at the next flush instead, riding in its datagram.
  struct HeldAck {
    ENetPeer* peer = nullptr;
    enet_uint32 connectId = 0;  // the slot's connection when it came
    ENetProtocol command{};
    enet_uint16 sentTime = 0;
  };
  std::vector<HeldAck> heldAcks;
  bool holdAcks = false;  // set while a poll runs soon enough after a flush

  Impl() { heldAcks.reserve(kHeldAcks); }
  ~Impl() { reset(); }

  void reset() {
    if (host) enet_host_destroy(host);
    host = nullptr;
    listening = false;
    peers.clear();
    open.clear();
    graced.clear();
    localCloses.clear();
    halfOpen.clear();
    delayed.clear();
    heldAcks.clear();
    holdAcks = false;
    closeWakeSocket();
  }

  void closeWakeSocket() {
    if (wakeSocket >= 0) ::close(wakeSocket);
    wakeSocket = -1;
    wakesInFlight = 0;
  }

  bool createHost(const ENetAddress& bind, std::size_t peerCount, std::string& error) {
    host = enet_host_create(&bind, peerCount, kChannelCount, 0, 0);
    if (!host) {
      error = "cannot open a UDP socket on " + hostText(bind) + ":" + std::to_string(bind.port) +
              " (address in use or not on this machine)";
      return false;
    }
    host->maximumPacketSize = kEnetMaxPacketBytes;
    // The compressor context is the one user pointer ENet keeps per host; no compressor is set.
    host->compressor = ENetCompressor{this, nullptr, nullptr, nullptr};
    applyFaults();
    return true;
  }

  static Impl* of(ENetHost* h) { return static_cast<Impl*>(h->compressor.context); }

  void tunePeer(ENetPeer* peer, bool grace = false) const {
    const std::uint32_t limitMs = silenceTimeoutMs(sim.settings(), grace);
    enet_peer_ping_interval(peer, kPingIntervalMs);
    enet_peer_timeout(peer, sim.active() ? 32 : 8, limitMs * 2 / 3, limitMs);
  }

  // No throttling on a LAN: after a burst of losses ENet would otherwise shrink its window and
  // starve both channels for seconds. Only once connected: the handshake checks that both sides
  // still hold the throttle values they started with, and enet_peer_throttle_configure would
  // send the peer a message besides.
  static void unthrottle(ENetPeer* peer) {
    peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
    peer->packetThrottleDeceleration = 0;
  }

  void applyFaults() {
    if (!host) return;
    for (auto& [id, peer] : peers) tunePeer(peer, graced.count(id) > 0);
    // Always in place: it holds closes back (see carriesClose), and what the simulator held
    // back still arrives, late, rather than vanishing with the setting.
    host->intercept = &Impl::intercept;
    if (sim.active() && wakeSocket < 0) openWakeSocket();
  }

  bool openWakeSocket() {
    ENetAddress bound{};
    if (enet_socket_get_address(host->socket, &bound) != 0) return false;
    wakeTo = {};
    wakeTo.sin_family = AF_INET;
    wakeTo.sin_port = htons(bound.port);
    wakeTo.sin_addr.s_addr = bound.host == ENET_HOST_ANY ? htonl(INADDR_LOOPBACK) : bound.host;
    wakeSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (wakeSocket < 0) return false;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr = wakeTo.sin_addr;
    socklen_t len = sizeof self;
    if (::bind(wakeSocket, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        ::getsockname(wakeSocket, reinterpret_cast<sockaddr*>(&wakeFrom), &len) != 0) {
      closeWakeSocket();
      return false;
    }
    return true;
  }

  static int ENET_CALLBACK intercept(ENetHost* h, ENetEvent*) {
    Impl& self = *of(h);
    const bool wake = h->receivedAddress.host == self.wakeFrom.sin_addr.s_addr &&
                      h->receivedAddress.port == ntohs(self.wakeFrom.sin_port);
    if (!wake) {
      if (!self.sim.active()) {
        if (self.delayed.size() >= kHeldCloses || !carriesClose(h->receivedData, h->receivedDataLength) ||
            (self.wakeSocket < 0 && !self.openWakeSocket()))
          return self.holdAcksOf(h);
        self.delayed.push(steadyMs(), Datagram{h->receivedAddress, std::vector<std::uint8_t>(
                                                   h->receivedData, h->receivedData + h->receivedDataLength)});
        return 1;
      }
      if (self.wakeSocket < 0) return 0;  // nothing could bring a held datagram back
      Datagram d{h->receivedAddress,
                 std::vector<std::uint8_t>(h->receivedData, h->receivedData + h->receivedDataLength)};
      const Fate fate = self.sim.decide(steadyMs());
      for (int i = 0; i < fate.copies; ++i) self.delayed.push(fate.dueMs[i], d);
      return 1;
    }
    if (self.wakesInFlight > 0) --self.wakesInFlight;
    auto due = self.delayed.popDue(steadyMs());
    if (!due || !handToEnet(*h, due->from, due->bytes)) return 1;
    return self.holdAcksOf(h);
  }

  // For a datagram ENet is about to read from a connected peer: clears the acknowledge flag of
  // its reliable sends and keep-alives and keeps what the acknowledgements need, for the next
  // flush. Anything it does not fully understand is left to ENet as it came. Returns 0 (ENet
  // reads the datagram).
  int holdAcksOf(ENetHost* h) {
    const std::size_t length = h->receivedDataLength;
    std::uint8_t* data = h->receivedData;
    if (!holdAcks || length < sizeof(ENetProtocolHeader)) return 0;
    const std::uint16_t word = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    if (!(word & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) || (word & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)) return 0;
    const std::size_t slot = word & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (slot >= h->peerCount) return 0;
    ENetPeer* peer = &h->peers[slot];
    const unsigned session = (word & ENET_PROTOCOL_HEADER_SESSION_MASK) >> ENET_PROTOCOL_HEADER_SESSION_SHIFT;
    if (peer->state != ENET_PEER_STATE_CONNECTED || peer->address.host != h->receivedAddress.host ||
        peer->address.port != h->receivedAddress.port || session != peer->incomingSessionID)
      return 0;
    const auto sentTime = static_cast<enet_uint16>(data[2] << 8 | data[3]);
    // First the whole datagram's layout, then the changes: all or nothing.
    std::size_t marks[kHeldAcks];
    std::size_t count = 0;
    for (std::size_t at = sizeof(ENetProtocolHeader); at < length;) {
      if (at + sizeof(ENetProtocolCommandHeader) > length) return 0;
      const std::uint8_t number = data[at] & ENET_PROTOCOL_COMMAND_MASK;
      if (number >= ENET_PROTOCOL_COMMAND_COUNT) return 0;
      const std::size_t size = enet_protocol_command_size(number);
      if (size == 0 || at + size > length) return 0;
      const std::size_t lengthAt = payloadLengthAt(number);
      const std::size_t payload = lengthAt ? static_cast<std::size_t>(data[at + lengthAt] << 8 | data[at + lengthAt + 1]) : 0;
      if (at + size + payload > length) return 0;
      const bool answered = number == ENET_PROTOCOL_COMMAND_SEND_RELIABLE || number == ENET_PROTOCOL_COMMAND_SEND_FRAGMENT ||
                            number == ENET_PROTOCOL_COMMAND_PING;
      if (answered && (data[at] & ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE)) {
        if (heldAcks.size() + count >= kHeldAcks) return 0;
        marks[count++] = at;
      }
      at += size + payload;
    }
    for (std::size_t k = 0; k < count; ++k) {
      std::uint8_t* c = data + marks[k];
      HeldAck held{peer, peer->connectID, {}, sentTime};
      std::memcpy(&held.command.header, c, sizeof(ENetProtocolCommandHeader));
      held.command.header.command &= ~ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
      held.command.header.reliableSequenceNumber = ENET_NET_TO_HOST_16(held.command.header.reliableSequenceNumber);
      heldAcks.push_back(held);
      c[0] &= static_cast<std::uint8_t>(~ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE);
    }
    return 0;
  }

  // Queues the held acknowledgements with ENet, for connections still there.
  void releaseAcks() {
    for (const HeldAck& a : heldAcks)
      if ((a.peer->state == ENET_PEER_STATE_CONNECTED || a.peer->state == ENET_PEER_STATE_DISCONNECT_LATER) &&
          a.peer->connectID == a.connectId)
        enet_peer_queue_acknowledgement(a.peer, &a.command, a.sentTime);
    heldAcks.clear();
  }

  void sendWakes() {
    if (wakeSocket < 0 || delayed.empty()) return;
    const std::size_t due = delayed.dueCount(steadyMs());
    const std::uint8_t byte = 0xff;
    while (wakesInFlight < due) {
      if (::sendto(wakeSocket, &byte, 1, 0, reinterpret_cast<const sockaddr*>(&wakeTo),
                   sizeof wakeTo) != 1)
        break;
      ++wakesInFlight;
    }
  }

  // ENet doubles a reliable command's retry time after every loss, without end: at 50 % loss a
  // few unlucky packets would wait a minute. A LAN game sends little, so retries are capped at
  // twice the measured retry time, and never above what the link (with the simulator's delay)
  // can take for a round trip, which repairs losses within seconds.
  void capRetries(ENetPeer* peer) const {
    if (peer->state == ENET_PEER_STATE_DISCONNECTED || peer->state == ENET_PEER_STATE_ZOMBIE) return;
    ENetList* sent = &peer->sentReliableCommands;
    if (enet_list_empty(sent)) return;
    const auto ceiling = static_cast<enet_uint32>(500 + 4 * sim.settings().worstDelayMs());
    const enet_uint32 base = peer->roundTripTime + 4 * peer->roundTripTimeVariance;
    const enet_uint32 cap = std::clamp<enet_uint32>(2 * base, 100, ceiling);
    for (ENetListIterator it = enet_list_begin(sent); it != enet_list_end(sent); it = enet_list_next(it)) {
      auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
      if (command->roundTripTimeout > cap) command->roundTripTimeout = cap;
    }
    auto* first = reinterpret_cast<ENetOutgoingCommand*>(enet_list_begin(sent));
    peer->nextTimeout = first->sentTime + first->roundTripTimeout;
  }

  // A connection request that never completes (its sender ignores our answer) holds its slot
  // until ENet gives up, and enough of them lock every real player out. So: no more than
  // kPendingPerAddress half-open per address, none older than the handshake limit, and the
  // oldest goes whenever fewer than two slots are free.
  static bool pendingSlot(const ENetPeer* peer) {
    return peer->data == nullptr && (peer->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                                     peer->state == ENET_PEER_STATE_CONNECTION_PENDING ||
                                     peer->state == ENET_PEER_STATE_CONNECTION_SUCCEEDED);
  }
  void policeHalfOpen() {
    if (!listening) return;
    // Nobody half-open, now or at the last look: the usual frame stops at this one pass.
    if (halfOpen.empty() &&
        std::none_of(host->peers, host->peers + host->peerCount, [](const ENetPeer& p) { return pendingSlot(&p); }))
      return;
    const std::uint64_t now = steadyMs();
    const std::uint32_t limit = handshakeTimeoutMs(sim.settings());
    std::size_t free = 0;
    std::map<enet_uint32, std::vector<std::pair<std::uint64_t, ENetPeer*>>> byAddress;
    std::vector<std::pair<std::uint64_t, ENetPeer*>> all;
    for (std::size_t i = 0; i < host->peerCount; ++i) {
      ENetPeer* peer = &host->peers[i];
      if (!pendingSlot(peer)) {
        halfOpen.erase(i);
        if (peer->state == ENET_PEER_STATE_DISCONNECTED) ++free;
        continue;
      }
      auto& [connectId, since] = halfOpen[i];
      if (connectId != peer->connectID || since == 0) connectId = peer->connectID, since = now;
      if (now - since > limit) {
        drop(i);
        ++free;
        continue;
      }
      byAddress[peer->address.host].emplace_back(since, peer);
      all.emplace_back(since, peer);
    }
    for (auto& [address, peers] : byAddress) {
      std::sort(peers.begin(), peers.end(), [](auto& a, auto& b) { return a.first < b.first; });
      for (std::size_t k = kPendingPerAddress; k < peers.size(); ++k) {
        drop(static_cast<std::size_t>(peers[k].second - host->peers));
        ++free;
      }
    }
    std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [since, peer] : all) {
      if (free >= 2) break;
      if (peer->state == ENET_PEER_STATE_DISCONNECTED) continue;
      drop(static_cast<std::size_t>(peer - host->peers));
      ++free;
    }
  }
  void drop(std::size_t slot) {
    enet_peer_reset(&host->peers[slot]);
    halfOpen.erase(slot);
  }

  void handle(TransportHandler& handler, ENetEvent& ev) {
    const ConnectionId known = idOf(ev.peer);
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        if (known != kNoConnection) {  // our own connection attempt was answered
          Impl::unthrottle(ev.peer);
          open[known] = true;
          handler.onConnected(known);
          break;
        }
        if (!listening) {
          enet_peer_reset(ev.peer);
          break;
        }
        const ConnectionId id = nextId++;
        ev.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        tunePeer(ev.peer);
        Impl::unthrottle(ev.peer);
        peers[id] = ev.peer;
        open[id] = true;
        handler.onConnected(id);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        if (known == kNoConnection) break;  // closed here earlier, already reported
        const bool wasOpen = open[known];
        forget(known);
        if (!wasOpen) handler.onDisconnected(known, DisconnectReason::ConnectFailed, 0);
        else if (ev.data == 0) handler.onDisconnected(known, DisconnectReason::Timeout, 0);
        else handler.onDisconnected(known, DisconnectReason::Remote, ev.data);
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        if (known != kNoConnection && open[known] && ev.channelID < kChannelCount)
          handler.onReceived(known, static_cast<Channel>(ev.channelID),
                             {ev.packet->data, ev.packet->dataLength});
        enet_packet_destroy(ev.packet);
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }

  // No connection in any state, nothing held back or on its way: ENet has nothing to send,
  // time out or retry, so only the socket can bring work.
  bool quiet() const {
    if (!delayed.empty() || !heldAcks.empty() || wakesInFlight > 0) return false;
    for (std::size_t i = 0; i < host->peerCount; ++i)
      if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) return false;
    return true;
  }
  bool readable() const {
    pollfd p{static_cast<int>(host->socket), POLLIN, 0};
    return ::poll(&p, 1, 0) != 0;  // an error too: ENet's own receive reports it
  }

  void pingsFromPoll(bool on) {
    for (auto& [id, peer] : peers) peer->pingInterval = on ? kPingIntervalMs : kNoPing;
  }

  ConnectionId idOf(ENetPeer* peer) const {
    return static_cast<ConnectionId>(reinterpret_cast<std::uintptr_t>(peer->data));
  }
  void forget(ConnectionId id) {
    auto it = peers.find(id);
    if (it != peers.end()) it->second->data = nullptr;
    peers.erase(id);
    open.erase(id);
    graced.erase(id);
  }
};

EnetTransport::EnetTransport() : impl_(std::make_unique<Impl>()) {
  // Every packet ENet makes or receives takes memory: from the pool, not a heap call each.
  ENetCallbacks callbacks{};
  callbacks.malloc = [](std::size_t n) { return PacketPool::process().allocate(n); };
  callbacks.free = [](void* p) { PacketPool::process().release(p); };
  enet_initialize_with_callbacks(ENET_VERSION, &callbacks);
}

EnetTransport::~EnetTransport() { close(0); }

bool EnetTransport::listen(const Endpoint& local, std::size_t maxConnections, std::string& error) {
  if (impl_->host) {
    error = "already running";
    return false;
  }
  ENetAddress bind{};
  if (!toEnetAddress(local, bind, error)) return false;
  if (maxConnections == 0 || maxConnections > ENET_PROTOCOL_MAXIMUM_PEER_ID) {
    error = "the number of connections must be 1 to " + std::to_string(ENET_PROTOCOL_MAXIMUM_PEER_ID);
    return false;
  }
  if (!impl_->createHost(bind, maxConnections, error)) return false;
  // Room for a burst of junk between two frames, so that it pushes no real packet out of the
  // socket's queue (the system caps the request at what it allows).
  enet_socket_set_option(impl_->host->socket, ENET_SOCKOPT_RCVBUF, kListenReceiveBuffer);
  impl_->listening = true;
  return true;
}

std::optional<ConnectionId> EnetTransport::connect(const Endpoint& remote, const Endpoint& local,
                                                   std::string& error) {
  if (impl_->host) {
    error = "already running";
    return std::nullopt;
  }
  ENetAddress to{}, bind{};
  if (!toEnetAddress(remote, to, error) || !toEnetAddress(local, bind, error)) return std::nullopt;
  if (to.host == ENET_HOST_ANY || to.port == 0) {
    error = "cannot connect to " + remote.text();
    return std::nullopt;
  }
  if (!impl_->createHost(bind, 1, error)) return std::nullopt;
  ENetPeer* peer = enet_host_connect(impl_->host, &to, kChannelCount, 0);
  if (!peer) {
    error = "cannot start a connection to " + remote.text();
    impl_->reset();
    return std::nullopt;
  }
  impl_->tunePeer(peer);
  const ConnectionId id = impl_->nextId++;
  peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
  impl_->peers[id] = peer;
  impl_->open[id] = false;
  return id;
}

bool EnetTransport::send(ConnectionId id, Channel channel, std::span<const std::uint8_t> data) {
  auto it = impl_->peers.find(id);
  if (it == impl_->peers.end() || !impl_->open[id]) return false;
  const enet_uint32 flags = channel == Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), flags);
  if (!packet) return false;
  if (enet_peer_send(it->second, static_cast<enet_uint8>(channel), packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void EnetTransport::disconnect(ConnectionId id, std::uint32_t code) {
  auto it = impl_->peers.find(id);
  if (it == impl_->peers.end()) return;
  ENetPeer* peer = it->second;
  impl_->forget(id);
  // "Later": what is queued still goes out before the close. With nothing queued the slot is
  // freed at once, so a peer that is turned away over and over cannot keep it.
  if (enet_list_empty(&peer->outgoingCommands) && enet_list_empty(&peer->sentReliableCommands))
    enet_peer_disconnect_now(peer, code);
  else
    enet_peer_disconnect_later(peer, code);
  impl_->localCloses.push_back(id);
}

void EnetTransport::poll(TransportHandler& handler) {
  for (ConnectionId id : std::exchange(impl_->localCloses, {}))
    handler.onDisconnected(id, DisconnectReason::Local, 0);
  if (!impl_->host) return;
  // A host nobody has joined: one look at the socket rather than ENet's whole service, which
  // walks every slot several times and both reads and waits on the socket.
  if (impl_->quiet() && !impl_->readable()) return;
  impl_->sendWakes();
  // Every slot, not only known connections: a handshake in progress suffers the same backoff.
  for (std::size_t i = 0; i < impl_->host->peerCount; ++i) impl_->capRetries(&impl_->host->peers[i]);
  impl_->policeHalfOpen();
  // Soon after a flush, what ENet would answer at once waits for the next one; a transport
  // nobody flushes answers as ENet does.
  const bool flushedLately = steadyMs() - impl_->lastFlushMs <= kPingsWaitForFlushMs;
  impl_->pingsFromPoll(!flushedLately);
  if (!flushedLately) impl_->releaseAcks();
  impl_->holdAcks = flushedLately;
  ENetEvent ev;
  int result = 0;
  // A negative result means a socket error or a full receive burst; either way try next frame.
  while (impl_->host && (result = enet_host_service(impl_->host, &ev, 0)) > 0) impl_->handle(handler, ev);
  // A service call that found nothing to report may have stopped at its batch limit: read on
  // while the socket has more, within the budget.
  const std::uint64_t drainUntil = steadyMs() + kDrainBudgetMs;
  while (impl_->host && impl_->listening && result == 0 && steadyMs() < drainUntil) {
    enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
    if (enet_socket_wait(impl_->host->socket, &wait, 0) != 0 || !(wait & ENET_SOCKET_WAIT_RECEIVE)) break;
    while (impl_->host && (result = enet_host_service(impl_->host, &ev, 0)) > 0) impl_->handle(handler, ev);
  }
  // Zero means the socket was read dry, so no wake is still on its way.
  if (impl_->host && result == 0) impl_->wakesInFlight = 0;
  impl_->holdAcks = false;
}

void EnetTransport::flush() {
  if (!impl_->host) return;
  impl_->lastFlushMs = steadyMs();
  if (impl_->quiet()) return;  // nothing to send to nobody
  impl_->pingsFromPoll(true);
  impl_->releaseAcks();
  enet_host_flush(impl_->host);
}

void EnetTransport::close(std::uint32_t code) {
  if (!impl_->host) return;
  enet_host_flush(impl_->host);
  for (std::size_t i = 0; i < impl_->host->peerCount; ++i) {
    ENetPeer* peer = &impl_->host->peers[i];
    if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(peer, code);
  }
  impl_->reset();
}

bool EnetTransport::isListening() const { return impl_->listening; }

Endpoint EnetTransport::localEndpoint() const {
  if (!impl_->host) return {};
  ENetAddress a{};
  if (enet_socket_get_address(impl_->host->socket, &a) != 0) a = impl_->host->address;
  return {hostText(a), a.port};
}

std::optional<ConnectionInfo> EnetTransport::info(ConnectionId id) const {
  auto it = impl_->peers.find(id);
  if (it == impl_->peers.end()) return std::nullopt;
  return ConnectionInfo{{hostText(it->second->address), it->second->address.port},
                        it->second->roundTripTime};
}

std::vector<ConnectionId> EnetTransport::connections() const {
  std::vector<ConnectionId> ids;
  for (auto& [id, isOpen] : impl_->open)
    if (isOpen) ids.push_back(id);
  return ids;
}

std::size_t EnetTransport::peerCount() const { return impl_->peers.size(); }

void EnetTransport::pump() {
  // No event structure: ENet answers and queues, and the next poll delivers.
  if (impl_->host) enet_host_service(impl_->host, nullptr, 0);
}

int EnetTransport::waitHandle() const { return impl_->host ? static_cast<int>(impl_->host->socket) : -1; }

DatagramTotals EnetTransport::datagrams() const {
  const ENetHost* h = impl_->host;
  if (!h) return {};
  return {h->totalSentPackets, h->totalReceivedPackets, h->totalSentData, h->totalReceivedData};
}

void EnetTransport::setSilenceGrace(ConnectionId id, bool on) {
  auto it = impl_->peers.find(id);
  if (it == impl_->peers.end()) return;
  if (on) impl_->graced.insert(id);
  else impl_->graced.erase(id);
  impl_->tunePeer(it->second, on);
}

void EnetTransport::setFaults(const FaultSettings& settings) {
  impl_->sim.configure(settings);
  impl_->applyFaults();
}

const FaultSettings& EnetTransport::faults() const { return impl_->sim.settings(); }

}  // namespace rf::net
