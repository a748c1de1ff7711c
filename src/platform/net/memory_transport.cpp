// In-process transport; see memory_transport.hpp.
#include "platform/net/memory_transport.hpp"

#include "platform/net/timeouts.hpp"

#include <algorithm>

namespace rf::net {

// Connects endpoints of one process by placing items straight into each other's queues. The hub
// maps endpoint numbers to transports; a sender looks up its peer there, and the peer's receive()
// gives the item a due time on the hub's clock. Handler callbacks come only from poll(), which
// takes out due items, runs the handshake (Accept to the listener, Accepted back to the dialler)
// and then looks for dead links. Each side numbers its connections itself, so an item is addressed
// with the receiver's id.
std::uint32_t MemoryHub::join(MemoryTransport* t) {
  const std::uint32_t id = nextEndpoint_++;
  endpoints_[id] = t;
  return id;
}

// Listeners are erased by value because they are keyed by address. Afterwards find() returns null
// for this number, which peers with a link to it treat as a lost connection when they poll.
void MemoryHub::leave(std::uint32_t endpoint) {
  endpoints_.erase(endpoint);
  std::erase_if(listeners_, [&](const auto& kv) { return kv.second == endpoint; });
}

MemoryTransport* MemoryHub::find(std::uint32_t endpoint) const {
  auto it = endpoints_.find(endpoint);
  return it == endpoints_.end() ? nullptr : it->second;
}

MemoryTransport::MemoryTransport(MemoryHub& hub) : hub_(hub) {
  endpoint_ = hub_.join(this);
  // Starts the silence clock at creation, so an endpoint made late in a test does not look silent
  // before its first poll.
  lastPollMs_ = hub_.nowMs();
}

MemoryTransport::~MemoryTransport() { hub_.leave(endpoint_); }

bool MemoryTransport::listen(const Endpoint& local, std::size_t maxConnections, std::string& error) {
  if (listening_ || !links_.empty()) {
    error = "already running";
    return false;
  }
  Endpoint at = local;
  if (at.host.empty()) at.host = "memory";
  // Port 0 takes the next free number for this host: two such calls on a new hub get 40000 and
  // 40001.
  if (at.port == 0) {
    while (hub_.listeners_.count(Endpoint{at.host, hub_.nextPort_}.text())) ++hub_.nextPort_;
    at.port = hub_.nextPort_++;
  }
  if (hub_.listeners_.count(at.text())) {
    error = "address " + at.text() + " is already in use";
    return false;
  }
  hub_.listeners_[at.text()] = endpoint_;
  local_ = at;
  listening_ = true;
  maxConnections_ = maxConnections;
  return true;
}

// Returns nothing only when this transport is listening. If nobody listens at the remote address,
// the caller still gets an id, and the next poll reports it as failed.
std::optional<ConnectionId> MemoryTransport::connect(const Endpoint& remote, const Endpoint& local,
                                                     std::string& error) {
  if (listening_) {
    error = "a listening transport cannot also connect";
    return std::nullopt;
  }
  const ConnectionId id = nextId_++;
  local_ = local;
  if (local_.host.empty()) local_.host = "memory";
  auto it = hub_.listeners_.find(remote.text());
  if (it == hub_.listeners_.end()) {
    failedConnects_.push_back(id);
    return id;
  }
  Link& link = links_[id];
  link.peerEndpoint = it->second;
  link.remote = remote;
  link.connectDeadline = hub_.nowMs() + kConnectTimeoutMs;
  Item item;
  item.kind = Kind::Accept;
  // The listener has no id for this connection yet, so `to` stays unset and `from` tells it where
  // to address its answer.
  item.from = id;
  item.fromEndpoint = endpoint_;
  deliver(link.peerEndpoint, std::move(item));
  return id;
}

bool MemoryTransport::send(ConnectionId id, Channel channel, std::span<const std::uint8_t> data) {
  auto it = links_.find(id);
  if (it == links_.end() || !it->second.open || it->second.closing) return false;
  Link& link = it->second;
  Item item;
  item.kind = Kind::Data;
  item.to = link.peerId;
  item.from = id;
  item.channel = channel;
  // Incremented before use, so the first number is 1 and passes the receiver's check against its
  // initial 0.
  if (channel == Channel::Unreliable) item.seq = ++link.sendSeq;
  item.bytes.assign(data.begin(), data.end());
  deliver(link.peerEndpoint, std::move(item));
  return true;
}

void MemoryTransport::disconnect(ConnectionId id, std::uint32_t code) {
  auto it = links_.find(id);
  if (it == links_.end()) return;
  // Before the handshake ends the peer's id is unknown and no Close can be addressed. If an
  // Accepted arrives later, poll() finds no link and sends the Close then.
  if (it->second.peerId != kNoConnection) {
    Item item;
    item.kind = Kind::Close;
    item.to = it->second.peerId;
    item.from = id;
    item.code = code;
    deliver(it->second.peerEndpoint, std::move(item));
  }
  links_.erase(it);
  localCloses_.emplace_back(id, code);
}

void MemoryTransport::close(std::uint32_t code) {
  // The ids are copied first because disconnect() erases from links_.
  std::vector<ConnectionId> ids;
  for (auto& [id, link] : links_) ids.push_back(id);
  for (ConnectionId id : ids) disconnect(id, code);
  // Closing is immediate: nothing of the old session is reported afterwards.
  localCloses_.clear();
  failedConnects_.clear();
  inbox_.clear();
  // Needs local_ as listen() stored it, so this must come before the reset below.
  if (listening_) hub_.listeners_.erase(local_.text());
  listening_ = false;
  local_ = {};
}

void MemoryTransport::deliver(std::uint32_t endpoint, Item item) {
  if (MemoryTransport* peer = hub_.find(endpoint)) peer->receive(std::move(item));
}

// Runs inside the sender's call but on the receiving transport, so the receiver's fault settings
// decide the item's fate.
void MemoryTransport::receive(Item item) {
  const std::uint64_t now = hub_.nowMs();
  auto it = links_.find(item.to);
  Link* link = it == links_.end() ? nullptr : &it->second;
  if (item.kind == Kind::Data && item.channel == Channel::Unreliable) {
    const Fate fate = sim_.active() ? sim_.decide(now) : Fate{1, {now, 0}};
    // Both copies carry the same sequence number, so poll() hands at most one of them to the
    // handler.
    for (int i = 0; i < fate.copies; ++i) inbox_.push(fate.dueMs[i], item);
    return;
  }
  // Everything else travels in order, as ENet's reliable channel does.
  std::uint64_t due = sim_.active() ? sim_.repairedDue(now) : now;
  // An item never becomes due before the one ahead of it: after one due at 250, one computed as
  // 180 is raised to 250, and the queue keeps push order for equal times.
  if (link) {
    due = std::max(due, link->reliableDue);
    link->reliableDue = due;
  }
  inbox_.push(due, std::move(item));
}

std::uint64_t MemoryTransport::silenceLimitMs(const Link& link) const {
  return silenceTimeoutMs(sim_.settings(), link.grace);
}

void MemoryTransport::setSilenceGrace(ConnectionId id, bool on) {
  if (auto it = links_.find(id); it != links_.end()) it->second.grace = on;
}

void MemoryTransport::poll(TransportHandler& handler) {
  const std::uint64_t now = hub_.nowMs();
  lastPollMs_ = now;

  // The list is emptied before the handler runs, so a connect() that fails inside a callback goes
  // into a fresh list for the next poll.
  for (ConnectionId id : std::exchange(failedConnects_, {}))
    handler.onDisconnected(id, DisconnectReason::ConnectFailed, 0);
  for (auto [id, code] : std::exchange(localCloses_, {}))
    handler.onDisconnected(id, DisconnectReason::Local, 0);

  // The item is moved out of the queue first, so a handler may call close(), which clears the
  // inbox.
  while (auto item = inbox_.popDue(now)) {
    switch (item->kind) {
      case Kind::Accept: {
        if (!listening_ || links_.size() >= maxConnections_) {
          Item refuse;
          refuse.kind = Kind::Close;
          refuse.to = item->from;
          deliver(item->fromEndpoint, std::move(refuse));
          break;
        }
        const ConnectionId id = nextId_++;
        Link& link = links_[id];
        link.peerEndpoint = item->fromEndpoint;
        link.peerId = item->from;
        link.open = true;
        if (MemoryTransport* peer = hub_.find(item->fromEndpoint)) link.remote = peer->local_;
        Item accepted;
        accepted.kind = Kind::Accepted;
        accepted.to = item->from;
        accepted.from = id;
        accepted.fromEndpoint = endpoint_;
        // Queued before onConnected, so reliable data sent from that callback cannot overtake the
        // handshake.
        deliver(link.peerEndpoint, std::move(accepted));
        handler.onConnected(id);
        break;
      }
      case Kind::Accepted: {
        auto it = links_.find(item->to);
        if (it == links_.end()) {
          // We gave up on this attempt meanwhile: tell the other side.
          Item close;
          close.kind = Kind::Close;
          close.to = item->from;
          deliver(item->fromEndpoint, std::move(close));
          break;
        }
        it->second.peerId = item->from;
        it->second.open = true;
        handler.onConnected(item->to);
        break;
      }
      case Kind::Data: {
        auto it = links_.find(item->to);
        if (it == links_.end() || !it->second.open) break;
        if (item->channel == Channel::Unreliable) {
          // Drops repeats and late arrivals: once 5 is delivered, a second 5 or a delayed 3 is
          // ignored.
          if (item->seq <= it->second.recvSeq) break;
          it->second.recvSeq = item->seq;
        }
        handler.onReceived(item->to, item->channel, item->bytes);
        break;
      }
      case Kind::Close: {
        auto it = links_.find(item->to);
        if (it == links_.end()) break;
        // Saved before the erase; a Close on a link that never opened means the attempt was
        // refused.
        const bool wasOpen = it->second.open;
        links_.erase(it);
        if (wasOpen) handler.onDisconnected(item->to, DisconnectReason::Remote, item->code);
        else handler.onDisconnected(item->to, DisconnectReason::ConnectFailed, 0);
        break;
      }
    }
  }

  std::vector<ConnectionId> ids;
  for (auto& [id, link] : links_) ids.push_back(id);
  // Walks a copy of the ids and looks each up again, since a callback may remove other links.
  for (ConnectionId id : ids) {
    auto it = links_.find(id);
    if (it == links_.end()) continue;
    const Link& link = it->second;
    MemoryTransport* peer = hub_.find(link.peerEndpoint);
    if (!link.open) {
      if (now >= link.connectDeadline || !peer) {
        links_.erase(it);
        handler.onDisconnected(id, DisconnectReason::ConnectFailed, 0);
      }
      continue;
    }
    // Silence is measured from the peer's last poll, not from its traffic. With a limit of 5000
    // and a last poll at 1000, the link survives 6000 and drops at 6001.
    if (!peer || now > peer->lastPollMs_ + silenceLimitMs(link)) {
      links_.erase(it);
      handler.onDisconnected(id, DisconnectReason::Timeout, 0);
    }
  }
}

std::optional<ConnectionInfo> MemoryTransport::info(ConnectionId id) const {
  auto it = links_.find(id);
  if (it == links_.end()) return std::nullopt;
  // A delay of 100 gives 200 here; jitter and the peer's own faults are not counted.
  return ConnectionInfo{it->second.remote, static_cast<std::uint32_t>(2 * sim_.settings().delayMs)};
}

std::vector<ConnectionId> MemoryTransport::connections() const {
  std::vector<ConnectionId> ids;
  for (auto& [id, link] : links_)
    if (link.open) ids.push_back(id);
  return ids;
}

}  // namespace rf::net
