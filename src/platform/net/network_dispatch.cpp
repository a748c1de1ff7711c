// Messages: encoding calls, state and transforms, and the one dispatch point where a
// command's sender is checked against the object's owner; see network_system.hpp.
#include "platform/net/network_system.hpp"

#include "platform/net/network_behaviour.hpp"
#include "platform/net/network_transform.hpp"
#include "platform/net/pose_wire.hpp"
#include "platform/net/timeouts.hpp"

#include <algorithm>
#include <cmath>
#include "platform/net/network_system_internal.hpp"

namespace rf {

using namespace netsys;
using net::Channel;
using net::ConnectionId;

// Client side only: NetworkBehaviour::dispatchCommand runs the method directly on a server. The
// message is net id, component index, command index, then the arguments, and readTarget and the
// command's invoke read them in that order.
void NetworkSystem::sendCommand(NetworkBehaviour& b, int index, const Encoder& encode) {
  NetworkIdentity* id = b.identity();
  if (mode_ != Mode::Client || !id || id->netId_ == 0 || !session_) {
    log("command on " + b.gameObject().name() + " dropped: not connected or not spawned");
    return;
  }
  net::ByteWriter w(net::kMaxMessageBytes);
  w.varU32(id->netId_);
  w.varU32(static_cast<std::uint32_t>(b.netIndex()));
  w.varU32(static_cast<std::uint32_t>(index));
  // Encoding finishes before anything is sent, so a failed argument discards the whole message and
  // the server never sees half a command.
  if (!encode(w, *this)) {
    log("command " + b.table()->commands[index].name + " not sent: an argument cannot travel");
    return;
  }
  sendTo(session_->serverConnection(), Channel::Reliable, NetMessage::Command, w.data());
}

// Sends only to remote observers' connections or whatever sendToObservers selects; running the
// call on the host itself is left to dispatchClientCall, after this returns.
void NetworkSystem::sendClientCall(NetworkBehaviour& b, int index, const Encoder& encode) {
  NetworkIdentity* id = b.identity();
  if (!isServer() || !id || id->netId_ == 0) return;
  net::ByteWriter w(net::kMaxMessageBytes);
  w.varU32(id->netId_);
  w.varU32(static_cast<std::uint32_t>(b.netIndex()));
  w.varU32(static_cast<std::uint32_t>(index));
  if (!encode(w, *this)) {
    log("client call " + b.table()->clientCalls[index].name + " not sent: an argument cannot travel");
    return;
  }
  sendToObservers(*id, Channel::Reliable, NetMessage::ClientCall, w.data());
}

// syncVarWritten calls this only when the component's dirty mask was still zero. Further writes
// before the next send just add bits to the mask, and the values are read when sending.
void NetworkSystem::syncVarsChanged(NetworkBehaviour& b, std::uint32_t netId) {
  changedSyncVars_.push_back({netId, b.netIndex(), &b});
}

void NetworkSystem::sendSyncVars() {
  if (changedSyncVars_.empty()) return;
  // In object and component order, as the clients have always had them.
  std::sort(changedSyncVars_.begin(), changedSyncVars_.end(), [](const ChangedSyncVars& a, const ChangedSyncVars& b) {
    return a.netId != b.netId ? a.netId < b.netId : a.netIndex < b.netIndex;
  });
  for (const ChangedSyncVars& c : changedSyncVars_) {
    // The object may have been destroyed since the write, so it is looked up again by id. The
    // stored pointer is only compared, never dereferenced: a different component now at that index
    // is skipped.
    NetworkIdentity* id = find(c.netId);
    NetworkBehaviour* b = id && c.netIndex >= 0 ? behaviourOf(*id, static_cast<std::uint32_t>(c.netIndex)) : nullptr;
    if (!b || b != c.behaviour || b->dirtyMask() == 0) continue;
    const std::uint32_t mask = b->dirtyMask();
    b->clearDirty();
    const net::NetClassTable* table = b->table();
    net::ByteWriter w(net::kMaxMessageBytes);
    w.varU32(c.netId);
    w.varU32(static_cast<std::uint32_t>(b->netIndex()));
    // Bit i stands for syncVars[i], and the values follow in index order without names or lengths.
    // Changes to variables 0 and 3 send mask 9 and then those two values; readSyncVars must walk
    // the same order.
    w.varU32(mask);
    for (std::size_t i = 0; i < table->syncVars.size() && i < 32; ++i)
      if (mask & (1u << i)) table->syncVars[i].write(*b, w, *this);
    if (w.ok()) sendToObservers(*id, Channel::Reliable, NetMessage::SyncVars, w.data());
  }
  changedSyncVars_.clear();
}

void NetworkSystem::sendTransforms() {
  const double now = world().time().unscaledTime;
  // Every pose due at this tick, written once; each peer then gets the ones it should have,
  // packed into as few messages as fit in a datagram.
  poses_.clear();
  dueCount_ = 0;
  // wantsToSend both decides whether a transform is due and fills in the entry. It is asked once
  // per source here, not once per peer.
  for (const PoseSource& source : poseSources_) {
    NetworkTransform* nt = source.transform.get();
    net::PoseEntry e;
    if (!nt || !nt->wantsToSend(now, e.position, e.rotation, e.parts)) continue;
    e.netId = source.netId;
    const std::size_t start = poses_.size();
    net::writePose(poses_, e);
    // due_ only grows and its slots are reused on later ticks, so dueCount_, not due_.size(), says
    // how many are current.
    if (dueCount_ == due_.size()) due_.emplace_back();
    const NetworkIdentity* id = nt->identity();
    // A client-moved object records its owner as the connection to leave out, so the owner is not
    // sent back its own movement. The offset and length locate the pose in poses_: after a 12-byte
    // first pose, the second starts at 12.
    due_[dueCount_++] = {source.netId, nt->clientAuthority && id ? id->owner_ : kNoOwner, start, poses_.size() - start};
  }
  if (dueCount_ == 0 || !poses_.ok()) return;
  if (!isServer()) {
    // A null peer turns off the filtering in sendPoses: a client sends the server every pose that
    // is due.
    sendPoses(session_->serverConnection(), nullptr);
    return;
  }
  for (auto& [conn, peer] : peers_)
    if (conn != kHostConnection) sendPoses(conn, &peer);
}

void NetworkSystem::sendPoses(std::uint32_t connection, const Peer* peer) {
  // Room for the session's framing and the transport's headers within one unreliable batch.
  constexpr std::size_t kRoom = net::kUnreliableBatchBytes - 8;
  const auto all = poses_.data();
  message_.clear();
  for (std::size_t i = 0; i < dueCount_; ++i) {
    const DuePose& d = due_[i];
    // Applies on the server only: skips the owner of a client-moved object, and objects that are
    // not in this peer's known set.
    if (peer && (d.except == connection || !peer->known.count(d.netId))) continue;
    // Flushes before a pose that would not fit, so no pose is split between messages. With room
    // for 100 bytes, three poses of 40 would go as one message of 80 and one of 40.
    if (message_.size() + d.length > kRoom) {
      sendTo(connection, Channel::Unreliable, NetMessage::Transform, message_.data());
      message_.clear();
    }
    message_.bytes(all.subspan(d.offset, d.length));
  }
  if (message_.size() > 0) sendTo(connection, Channel::Unreliable, NetMessage::Transform, message_.data());
}


bool NetworkSystem::onMessage(ConnectionId from, std::uint8_t type, net::ByteReader& r) {
  const auto t = static_cast<NetMessage>(type);
  if (mode_ == Mode::Client && holdUntilLoaded_) {
    // Messages that arrive during a scene load are copied whole, in arrival order, and not
    // interpreted yet. The reader is then advanced to its end, so the message counts as consumed.
    const auto rest = r.rest();
    held_.push_back({type, {rest.begin(), rest.end()}});
    r.sub(r.remaining());
    return true;
  }
  // Sent after the load here, so the server is past its own: the usual limit applies again.
  if (mode_ == Mode::Client && graceLoaded_ && loadGrace_) clientLoadGrace(false);
  return dispatch(from, t, r);
}

bool NetworkSystem::dispatch(ConnectionId from, NetMessage t, net::ByteReader& r) {
  // Starts true because a handler that throws never reaches the assignment; its message then still
  // counts as accepted, provided the reader itself is ok.
  bool ok = true;
  guarded("network message", [&] { ok = mode_ == Mode::Client ? onClientMessage(t, r) : onServerMessage(from, t, r); });
  if (!r.ok()) return false;
  // A handler that threw leaves its bytes unread; that's the game's fault, not the peer's.
  if (ok && !r.atEnd()) r.sub(r.remaining());
  return ok;
}

bool NetworkSystem::onServerMessage(ConnectionId from, NetMessage type, net::ByteReader& r) {
  switch (type) {
    case NetMessage::Ready:
      return readReady(r, from);
    case NetMessage::Command:
      return readBehaviourCall(r, true, from);
    case NetMessage::Transform:
      return readTransform(r, from);
    default:
      return false;  // what only a server sends
  }
}

// False means a malformed or unexpected message. A well-formed one that has nothing to act on
// here, such as a Destroy for an unknown net id, returns true.
bool NetworkSystem::onClientMessage(NetMessage type, net::ByteReader& r) {
  switch (type) {
    case NetMessage::SceneChange: {
      const std::string scene = r.string(256);
      // The name comes off the wire, so it is vetted before it reaches loadScene or is kept as the
      // expected scene.
      if (!r.ok() || !safeAssetName(scene)) return false;
      expectedScene_ = scene;
      clientLoadGrace(true);
      if (!world().loadScene(scene)) {
        log("the server's scene '" + scene + "' is not here");
        disconnect(0);
        return true;
      }
      // From the next message on, onMessage queues instead of dispatching, so what the server
      // sends for the new scene is not applied to the old one.
      holdUntilLoaded_ = true;
      return true;
    }
    case NetMessage::Spawn:
      return readSpawn(r);
    case NetMessage::Destroy: {
      const std::uint32_t netId = r.varU32();
      if (!r.ok()) return false;
      if (NetworkIdentity* id = find(netId)) {
        // The networking side lets go of the object before the world destroys it, so a lookup by
        // net id no longer finds it during its teardown.
        spawned_.erase(netId);
        removePoseSource(netId);
        bindBehaviours(*id, false);
        id->system_ = nullptr;
        world().destroy(&id->gameObject());
      }
      return true;
    }
    case NetMessage::ClientCall:
      return readBehaviourCall(r, false, 0);
    case NetMessage::SyncVars:
      return readSyncVars(r);
    case NetMessage::Authority: {
      const std::uint32_t netId = r.varU32();
      const bool owned = r.boolean();
      if (!r.ok()) return false;
      // Repeating the current state does nothing: authorityChanged runs only when ownership really
      // flips.
      if (NetworkIdentity* id = find(netId); id && id->isOwned_ != owned) authorityChanged(*id, owned);
      return true;
    }
    case NetMessage::Transform:
      return readTransform(r, 0);
    default:
      return false;
  }
}

// Reads the three numbers that open commands, client calls and sync var messages. The third,
// extra, is a message index for calls and the changed mask for sync vars. Callers tell the
// failures apart by the reader: not ok means malformed, ok with a null table means the target is
// gone.
NetworkSystem::Target NetworkSystem::readTarget(net::ByteReader& r) const {
  Target t;
  t.netId = r.varU32();
  const std::uint32_t index = r.varU32();
  t.extra = r.varU32();
  NetworkIdentity* id = r.ok() ? find(t.netId) : nullptr;
  t.identity = id;
  t.behaviour = id ? behaviourOf(*id, index) : nullptr;
  t.table = t.behaviour ? t.behaviour->table() : nullptr;
  // Gone here (destroyed, or a component removed on this peer): the rest is skipped.
  if (r.ok() && !t.table) r.sub(r.remaining());
  return t;
}

bool NetworkSystem::readBehaviourCall(net::ByteReader& r, bool command, ConnectionId from) {
  const Target t = readTarget(r);
  if (!r.ok() || !t.table) return r.ok();
  const auto& defs = command ? t.table->commands : t.table->clientCalls;
  // Indices count from zero, so with three commands declared, an extra of 3 is already rejected.
  if (t.extra >= defs.size()) return false;
  if (!command) return defs[t.extra].invoke(*t.behaviour, r, *this);
  // The one ownership check: a client commands only through what its connection owns.
  if (t.identity->owner_ != from) {
    refused(from, "not its owner",
            "dropped " + defs[t.extra].name + " on " + t.identity->gameObject().name() + " (net id " +
                std::to_string(t.netId) + ") from connection " + std::to_string(from) + ": not its owner");
    r.sub(r.remaining());
    return true;
  }
  // Lets refuseCommand, when called from inside the handler, know which connection to count the
  // refusal against. The destructor below resets it even if the handler throws; otherwise a later
  // refusal by the server's own code would be charged to this client.
  commandSender_ = from;
  struct Reset {
    std::uint32_t& sender;
    ~Reset() { sender = kNoOwner; }
  } reset{commandSender_};
  return defs[t.extra].invoke(*t.behaviour, r, *this);
}

bool NetworkSystem::readReady(net::ByteReader& r, ConnectionId from) {
  const std::string scene = r.string(256);
  if (!r.ok()) return false;
  const std::string who = " from connection " + std::to_string(from);
  // Ready for a scene the server has left since is stale: the client's next one counts.
  if (scene != serverScene_) {
    refused(from, "stale Ready", "ignored Ready for '" + scene + "'" + who + ": the server is in '" + serverScene_ + "'");
    return true;
  }
  // Only a peer already marked ready is turned away, so peerReady does not run twice for the same
  // scene.
  if (auto it = peers_.find(from); it != peers_.end() && it->second.ready) {
    refused(from, "Ready twice", "ignored a second Ready for '" + scene + "'" + who);
    return true;
  }
  peerReady(from);
  return true;
}

void NetworkSystem::refused(std::uint32_t connection, const std::string& kind, const std::string& line) {
  // refuse() comes first in the condition so that the refusal is recorded even for the host or
  // without a session. It returns true while the connection is within its limit; the host's own
  // connection is never closed.
  if (refusals_.refuse(connection, kind, line, net::steadyMs()) || connection == kHostConnection || !session_)
    return;
  log("Closed " + session_->describe(connection) + ": more than " + std::to_string(net::RefusalLog::kMaxPerSecond) +
      " refused messages in a second");
  session_->close(connection, net::CloseCode::ProtocolError);
}

void NetworkSystem::refuseCommand(const std::string& kind, const std::string& line) {
  // The server's own code (the host's commands run at once) is not counted against anyone.
  if (commandSender_ == kNoOwner) log(line);
  else refused(commandSender_, kind, line);
}

bool NetworkSystem::readSyncVars(net::ByteReader& r) {
  const Target t = readTarget(r);
  if (!r.ok() || !t.table) return r.ok();
  const std::uint32_t mask = t.extra;
  const auto& vars = t.table->syncVars;
  // Rejects bits beyond the declared variables: with three, mask 9 leaves 1 after the shift and
  // fails, while mask 5 leaves 0. The size test comes first because shifting a 32-bit value by 32
  // is undefined.
  if (vars.size() < 32 && (mask >> vars.size()) != 0) return false;
  // Each value is stored and its hook run before the next is read. A hook therefore sees later
  // variables of the same message at their old values, and a bad value leaves the earlier ones
  // applied.
  for (std::size_t i = 0; i < vars.size() && i < 32; ++i)
    if ((mask & (1u << i)) && !vars[i].read(*t.behaviour, r, *this, true)) return false;
  return true;
}

bool NetworkSystem::readTransform(net::ByteReader& r, ConnectionId from) {
  if (r.atEnd()) return false;
  const double now = world().time().unscaledTime;
  while (!r.atEnd()) {
    net::PoseEntry e;
    if (!net::readPose(r, e)) return false;
    NetworkIdentity* id = find(e.netId);
    auto* nt = id ? id->gameObject().getComponent<NetworkTransform>() : nullptr;
    // The entry has already been read in full, so skipping an object that is gone here leaves the
    // reader at the next entry.
    if (!nt) continue;
    // What the entry leaves out has not changed since the last one.
    Vec3 p;
    Quat q;
    nt->latestPose(p, q);
    // A position-only entry keeps the latest rotation, and a rotation-only one keeps the latest
    // position.
    if (e.parts & net::kPosePosition) p = e.position;
    if (e.parts & (net::kPoseYaw | net::kPoseRotation)) q = e.rotation;
    if (isServer()) {
      // Only the owner of a client-moved object may move it, and only within reach of a map.
      auto what = [&] {
        return id->gameObject().name() + " (net id " + std::to_string(e.netId) + ") from connection " +
               std::to_string(from);
      };
      if (!nt->clientAuthority || id->owner_ != from) {
        refused(from, "transform not its own", "ignored a transform of " + what() + ": not its owner");
        continue;
      }
      // Written as a negated "within range" because comparisons with NaN are false: a NaN
      // coordinate is refused too, which a plain "greater than" test would let through.
      if (!(std::abs(p.x) <= kMaxCoordinate && std::abs(p.y) <= kMaxCoordinate && std::abs(p.z) <= kMaxCoordinate)) {
        refused(from, "position off the map", "refused a position of " + what() + ": far outside any map");
        continue;
      }
    }
    // On the server this is also what the next send tick passes on to the other clients.
    nt->received(p, q, now);
  }
  return true;
}

}  // namespace rf
