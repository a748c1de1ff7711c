// Spawning: network ids, the spawn message and its initial state, ownership; see network_system.hpp.
#include "platform/net/network_system.hpp"

#include "platform/net/network_behaviour.hpp"
#include "platform/net/network_manager.hpp"
#include "platform/net/network_transform.hpp"
#include "platform/net/network_system_internal.hpp"

#include <algorithm>

namespace rf {

using namespace netsys;
using net::Channel;
using net::ConnectionId;

namespace {

// Spawn flags.
constexpr std::uint8_t kOwned = 1, kLocalPlayer = 2, kPlayer = 4, kPersistent = 8;

}  // namespace

void NetworkSystem::index(NetworkIdentity& id) {
  id.behaviours_.clear();
  int index = 0;
  for (NetworkBehaviour* b : id.gameObject().getComponentsInChildren<NetworkBehaviour>(true)) {
    b->setNetIndex(index++);
    id.behaviours_.push_back(b);
  }
  id.indexed_ = true;
}

void NetworkSystem::treeBuilt(GameObject& root, bool fromScene) {
  for (NetworkIdentity* id : root.getComponentsInChildren<NetworkIdentity>(true)) {
    index(*id);
    // A client's copy of a scene object sleeps until the server's spawn gives it its id and
    // state, so that its Start sees what the host's sees.
    if (fromScene && mode_ == Mode::Client && id->sceneId != 0) world().setHeld(id->gameObject(), true);
  }
}

void NetworkSystem::setUp(NetworkIdentity& id) {
  // An identity that treeBuilt has numbered keeps those numbers, so behaviours added since then do
  // not shift the indices the peers share.
  if (!id.indexed_) index(id);
  id.system_ = this;
}

// Runs one callback and reports whatever it throws under the class, callback and object name, so
// that one failing behaviour does not cost the others their callbacks.
void NetworkSystem::notify(NetworkBehaviour& b, const char* what, void (NetworkBehaviour::*callback)()) {
  try {
    (b.*callback)();
  } catch (...) {
    world().reportException(b.type().name + "." + what + " on '" + b.gameObject().name() + "'",
                            std::current_exception());
  }
}

// Reads the identity's flags, so spawn and readSpawn set them before calling this. One behaviour
// gets all its callbacks before the next gets its first; on a host's own player all four run, in
// this order.
void NetworkSystem::startCallbacks(NetworkIdentity& id, bool onServer) {
  for (auto& ref : id.behaviours_) {
    NetworkBehaviour* b = ref.get();
    if (!b) continue;
    if (onServer) notify(*b, "OnStartServer", &NetworkBehaviour::OnStartServer);
    if (id.isClient_) notify(*b, "OnStartClient", &NetworkBehaviour::OnStartClient);
    if (id.isOwned_) notify(*b, "OnStartAuthority", &NetworkBehaviour::OnStartAuthority);
    if (id.isLocalPlayer_) notify(*b, "OnStartLocalPlayer", &NetworkBehaviour::OnStartLocalPlayer);
  }
}

void NetworkSystem::authorityChanged(NetworkIdentity& id, bool owned) {
  // Set first, so that isOwned() already gives the new answer inside the callbacks.
  id.isOwned_ = owned;
  for (auto& ref : id.behaviours_)
    if (NetworkBehaviour* b = ref.get())
      owned ? notify(*b, "OnStartAuthority", &NetworkBehaviour::OnStartAuthority)
            : notify(*b, "OnStopAuthority", &NetworkBehaviour::OnStopAuthority);
}

void NetworkSystem::bindBehaviours(NetworkIdentity& id, bool spawned) {
  for (auto& ref : id.behaviours_) {
    NetworkBehaviour* b = ref.get();
    // One below a nested identity answers to that one.
    if (b && (!spawned || b->identity() == &id)) b->setSpawnedIn(spawned ? &id : nullptr, id.isServer_);
  }
}

// Relies on poseSources_ being sorted by net id and returns the first entry not below the given
// one. With ids 2, 5 and 9, both 4 and 5 lead to the entry of 5: the right place to insert, but a
// caller looking for an exact id must still compare it.
std::vector<NetworkSystem::PoseSource>::iterator NetworkSystem::poseSourceAt(std::uint32_t netId) {
  return std::lower_bound(poseSources_.begin(), poseSources_.end(), netId,
                          [](const PoseSource& p, std::uint32_t n) { return p.netId < n; });
}

void NetworkSystem::addPoseSource(NetworkIdentity& id) {
  auto* nt = id.gameObject().getComponent<NetworkTransform>();
  if (!nt) return;
  poseSources_.insert(poseSourceAt(id.netId_), PoseSource{id.netId_, nt});
}

void NetworkSystem::removePoseSource(std::uint32_t netId) {
  auto at = poseSourceAt(netId);
  if (at != poseSources_.end() && at->netId == netId) poseSources_.erase(at);
}

NetworkBehaviour* NetworkSystem::behaviourOf(NetworkIdentity& id, std::uint32_t index) const {
  // An index from a message may be anything, so one past the end gives null, and callers test for
  // that.
  if (index >= id.behaviours_.size()) return nullptr;
  return id.behaviours_[index].get();
}

bool NetworkSystem::spawn(GameObject& go) { return spawn(go, kNoOwner, false); }

bool NetworkSystem::spawn(GameObject& go, std::uint32_t owner, bool isPlayer) {
  auto* id = go.getComponent<NetworkIdentity>();
  if (!isServer()) {
    log("spawn refused: " + go.name() + " (not a server)");
    return false;
  }
  if (!id) {
    log("spawn refused: " + go.name() + " has no NetworkIdentity");
    return false;
  }
  // Spawning twice counts as success, but the second call's owner and player flag are not applied.
  if (id->netId_ != 0) return true;
  // An owner without an entry in peers_ does not fail the spawn; the object goes to the server
  // instead.
  if (owner != kNoOwner && !peers_.count(owner)) owner = kNoOwner;
  setUp(*id);
  id->netId_ = allocateNetId();
  id->owner_ = owner;
  id->isServer_ = true;
  id->isClient_ = mode_ == Mode::Host;
  id->isOwned_ = mode_ == Mode::Host && owner == kHostConnection;
  id->isPlayer_ = isPlayer;
  id->isLocalPlayer_ = isPlayer && id->isOwned_;
  spawned_[id->netId_] = id;
  if (isPlayer && owner != kNoOwner) peers_[owner].player = &go;
  // The spawn message carries every SyncVar whole, so changes noted before it need no sending of
  // their own.
  for (auto& b : id->behaviours_)
    if (b) b->clearDirty();
  bindBehaviours(*id, true);
  addPoseSource(*id);
  // Runs before the messages are written, so values set in OnStartServer are part of the state
  // clients start with.
  startCallbacks(*id, true);
  for (auto& [conn, peer] : peers_) {
    // Clients still loading are passed over here; peerReady sends them whatever is not yet in
    // their known set.
    if (conn == kHostConnection || !peer.ready) continue;
    // Written anew for each client, because the ownership flags depend on who receives it.
    net::ByteWriter w(net::kMaxMessageBytes);
    writeSpawn(w, *id, conn);
    if (!w.ok()) {
      log("spawn of " + go.name() + " is too big to send");
      continue;
    }
    sendTo(conn, Channel::Reliable, NetMessage::Spawn, w.data());
    peer.known.insert(id->netId_);
  }
  return true;
}

// Puts a byte length before each behaviour's state, so the reader can step over one it cannot use.
// A behaviour that is gone or has no table still writes a length of 0 to hold its place: of three
// with the second empty, the message has 3, length and data, 0, length and data.
void NetworkSystem::writeState(net::ByteWriter& w, NetworkIdentity& id) {
  w.varU32(static_cast<std::uint32_t>(id.behaviours_.size()));
  for (auto& ref : id.behaviours_) {
    NetworkBehaviour* b = ref.get();
    const net::NetClassTable* table = b ? b->table() : nullptr;
    net::ByteWriter state(net::kMaxMessageBytes);
    if (table)
      for (auto& var : table->syncVars) var.write(*b, state, *this);
    w.varU32(static_cast<std::uint32_t>(state.size()));
    w.bytes(state.data());
  }
}

void NetworkSystem::writeSpawn(net::ByteWriter& w, NetworkIdentity& id, std::uint32_t to) {
  std::uint8_t flags = 0;
  if (id.owner_ == to) flags |= kOwned;
  if (id.isPlayer_) flags |= kPlayer;
  if (id.isPlayer_ && id.owner_ == to) flags |= kLocalPlayer;
  if (id.gameObject().persistent()) flags |= kPersistent;
  w.varU32(id.netId_);
  w.varU32(id.sceneId);
  // The receiver finds a scene object by its sceneId, so only spawned copies need a template name.
  w.string(id.sceneId ? std::string() : templateNameOf(id), 256);
  w.u8(flags);
  // Shifted by one so that 0 can stand for no owner: the host's client 0 goes out as 1, connection
  // 3 as 4. readSpawn shifts back.
  w.varU32(id.owner_ == kNoOwner ? 0 : id.owner_ + 1);
  w.vec3(id.transform().position());
  w.quat(id.transform().rotation());
  writeState(w, id);
}

// Returns false only for a malformed message. A well-formed spawn that cannot be carried out here,
// or is already here, returns true after its remaining bytes are consumed.
bool NetworkSystem::readSpawn(net::ByteReader& r) {
  const std::uint32_t netId = r.varU32();
  const std::uint32_t sceneId = r.varU32();
  const std::string asset = r.string(256);
  const std::uint8_t flags = r.u8();
  const std::uint32_t owner = r.varU32();
  const Vec3 position = net::ArgCodec<Vec3>::read(r, *this);
  const Quat rotation = r.quat();
  if (!r.ok() || netId == 0) return false;
  if (spawned_.count(netId)) {  // already here (a player object across a scene change)
    r.sub(r.remaining());
    return true;
  }
  NetworkIdentity* id = nullptr;
  if (sceneId != 0) {
    for (auto* candidate : world().findObjectsOfType<NetworkIdentity>(true))
      if (candidate->sceneId == sceneId && candidate->netId_ == 0) id = candidate;
    if (!id) {
      log("spawn of scene object " + std::to_string(sceneId) + " ignored: not in this scene");
      r.sub(r.remaining());
      return true;
    }
  } else {
    // The name comes from the other end, so it is checked before it reaches the template loader.
    if (!safeAssetName(asset)) return false;
    Template t;
    try {
      t = world().loadTemplate(asset);
    } catch (const std::exception& e) {
      log("spawn of '" + asset + "' ignored: " + e.what());
    }
    GameObject* go = t ? world().instantiate(t, position, rotation) : nullptr;
    id = go ? go->getComponent<NetworkIdentity>() : nullptr;
    if (!id) {
      log("spawn of '" + asset + "' ignored: no such networked template");
      if (go) world().destroy(go);
      r.sub(r.remaining());
      return true;
    }
  }
  setUp(*id);
  id->netId_ = netId;
  id->owner_ = owner == 0 ? kNoOwner : owner - 1;
  id->isServer_ = false;
  id->isClient_ = true;
  id->isOwned_ = flags & kOwned;
  id->isPlayer_ = flags & kPlayer;
  id->isLocalPlayer_ = flags & kLocalPlayer;
  // From here on a lost link is no failed join any more: retryJoin refuses once this is set.
  if (id->isLocalPlayer_) joined_ = true;
  if (flags & kPersistent) world().dontDestroyOnLoad(id->gameObject().transform().root().gameObject());
  if (sceneId != 0) id->transform().setPositionAndRotation(position, rotation);
  if (auto* nt = id->gameObject().getComponent<NetworkTransform>()) nt->snapTo(position, rotation);
  // Initial state: stored, no hooks, before Start.
  const std::uint32_t count = r.varU32();
  // Each behaviour reads from its own slice, so a failed variable ends that behaviour's state
  // without moving the next one's start. Slices beyond the behaviours present here are skipped,
  // and a count larger than the data ends when r fails.
  for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
    const std::uint32_t length = r.varU32();
    net::ByteReader state = r.sub(length);
    NetworkBehaviour* b = behaviourOf(*id, i);
    const net::NetClassTable* table = b ? b->table() : nullptr;
    if (!table) continue;
    for (auto& var : table->syncVars)
      if (!var.read(*b, state, *this, false)) break;
  }
  // The object is not in spawned_ yet, so no entry has to be removed. A scene object stays in the
  // scene, a copy made above is destroyed.
  if (!r.ok()) {
    id->system_ = nullptr;
    id->netId_ = 0;
    if (sceneId == 0) world().destroy(&id->gameObject());
    return false;
  }
  // Entered before the callbacks run, so that find() and objectOf() already know the object in
  // them.
  spawned_[netId] = id;
  bindBehaviours(*id, true);
  addPoseSource(*id);
  if (sceneId != 0) world().setHeld(id->gameObject(), false);  // awake now, Start this frame
  startCallbacks(*id, false);
  return true;
}

void NetworkSystem::identityDestroyed(NetworkIdentity& id) {
  const std::uint32_t netId = id.netId_;
  id.system_ = nullptr;
  bindBehaviours(id, false);
  if (netId == 0) return;
  auto it = spawned_.find(netId);
  if (it == spawned_.end() || it->second.get() != &id) return;
  spawned_.erase(it);
  removePoseSource(netId);
  if (!isServer()) return;
  net::ByteWriter w(8);
  w.varU32(netId);
  for (auto& [conn, peer] : peers_) {
    // The erase is tested first, so the record goes even where no message follows: for the host's
    // own entry and while a scene is unloading.
    if (!peer.known.erase(netId) || conn == kHostConnection || unloading_) continue;
    sendTo(conn, Channel::Reliable, NetMessage::Destroy, w.data());
  }
}

bool NetworkSystem::setOwner(NetworkIdentity& id, std::uint32_t connection) {
  if (!isServer() || id.netId_ == 0) return false;
  if (connection != kNoOwner && !peers_.count(connection)) return false;
  const std::uint32_t previous = id.owner_;
  if (previous == connection) return true;
  id.owner_ = connection;
  auto tell = [&](std::uint32_t conn, bool owned) {
    if (conn == kNoOwner) return;
    // The host's own client has no connection to send over, so the change is applied directly.
    if (conn == kHostConnection && mode_ == Mode::Host) {
      authorityChanged(id, owned);
      return;
    }
    net::ByteWriter w(8);
    w.varU32(id.netId_);
    w.boolean(owned);
    sendTo(conn, Channel::Reliable, NetMessage::Authority, w.data());
  };
  // owner_ already names the new owner when the old one is told, so on a host ownerConnection()
  // gives the new value even in OnStopAuthority.
  tell(previous, false);
  tell(connection, true);
  return true;
}


}  // namespace rf
