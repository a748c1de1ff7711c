// The networking layer of one world; see network_system.hpp.
#include "platform/net/network_system.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/net/enet_transport.hpp"
#include "platform/net/network_behaviour.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_manager.hpp"
#include "platform/net/network_transform.hpp"
#include "platform/net/timeouts.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <sstream>

namespace rf {

using net::Channel;
using net::ConnectionId;

namespace {

constexpr auto u8(NetMessage m) { return static_cast<std::uint8_t>(m); }
constexpr std::uint32_t kNoOwner = NetworkIdentity::kNoOwner;
// Spawn flags.
constexpr std::uint8_t kOwned = 1, kLocalPlayer = 2, kPlayer = 4, kPersistent = 8;

float settingNumber(const World& w, const char* key) {
  const std::string v = w.setting(key);
  float f = 0;
  if (v.empty() || std::from_chars(v.data(), v.data() + v.size(), f).ec != std::errc()) return 0;
  return std::isfinite(f) && f > 0 ? std::min(f, 60000.0f) : 0;
}

std::string templateNameOf(const NetworkIdentity& id) {
  if (!id.assetId.empty()) return id.assetId;
  std::string n = id.gameObject().name();
  const std::string suffix = "(Clone)";
  while (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
    n.erase(n.size() - suffix.size());
  return n;
}

// Names from the network become file names (scenes, templates): nothing that could leave the
// assets folder.
bool safeAssetName(const std::string& n) {
  if (n.empty() || n.size() > 128 || n.find("..") != std::string::npos) return false;
  return std::all_of(n.begin(), n.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-' || c == ' ' || c == '.' || c >= 0x80;
  });
}

}  // namespace

NetworkSystem::NetworkSystem(World& world) : Service(world) {
  factory_ = [] { return std::make_unique<net::EnetTransport>(); };
  faults_.lossPercent = std::min(100.0f, settingNumber(world, "net-loss"));
  faults_.delayMs = settingNumber(world, "net-delay");
  faults_.jitterMs = settingNumber(world, "net-jitter");
  faults_.duplicatePercent = std::min(100.0f, settingNumber(world, "net-dup"));
  faults_.seed = world.config().seed;
  registerConsole();
}

NetworkSystem::~NetworkSystem() = default;

void NetworkSystem::log(const std::string& line) const { world().log().info(line); }

void NetworkSystem::setFaults(const net::FaultSettings& f) {
  faults_ = f;
  if (transport_) transport_->setFaults(f);
}

void NetworkSystem::setManager(NetworkManager* m) {
  if (!m) manager_.reset();
  else if (!manager_) manager_ = m;
}
NetworkManager* NetworkSystem::manager() const { return manager_.get(); }

bool NetworkSystem::releaseStaleSession(std::string& error) {
  if (!session_) return true;
  if (polling_) {
    error = "the last connection is still closing; start again next frame";
    return false;
  }
  session_.reset();
  transport_.reset();
  return true;
}

bool NetworkSystem::openSession(const std::function<bool(net::Session&, std::string&)>& start,
                                std::string& error) {
  if (mode_ == Mode::Offline && !releaseStaleSession(error)) return false;
  if (mode_ != Mode::Offline) {
    error = std::string("the network is already running as ") + (mode_ == Mode::Client ? "client" : "server");
    return false;
  }
  transport_ = factory_();
  transport_->setFaults(faults_);
  session_ = std::make_unique<net::Session>(*transport_, [this](const std::string& l) { log(l); });
  for (int t = u8(NetMessage::SceneChange); t <= u8(NetMessage::Transform); ++t)
    session_->allow(static_cast<std::uint8_t>(t));
  if (start(*session_, error)) return true;
  session_.reset();
  transport_.reset();
  return false;
}

bool NetworkSystem::startServer(const net::Endpoint& at, std::size_t maxConnections,
                                bool withLocalClient, std::string& error) {
  if (!openSession([&](net::Session& s, std::string& e) { return s.startServer(at, maxConnections, e); }, error))
    return false;
  mode_ = withLocalClient ? Mode::Host : Mode::Server;
  serverScene_ = world().activeSceneName();
  nextNetId_ = 1;
  peers_.clear();
  if (withLocalClient) peers_[kHostConnection] = Peer{};
  log("server started on " + transport_->localEndpoint().text());
  return true;
}

bool NetworkSystem::startClient(const net::Endpoint& server, const net::Endpoint& local, std::string& error) {
  if (!openSession([&](net::Session& s, std::string& e) { return s.startClient(server, local, e); }, error))
    return false;
  mode_ = Mode::Client;
  log("connecting to " + server.text());
  return true;
}

void NetworkSystem::forgetAll() {
  auto all = spawned_;
  spawned_.clear();
  for (auto& [netId, ref] : all) {
    NetworkIdentity* id = ref.get();
    if (!id) continue;
    id->system_ = nullptr;
    id->netId_ = 0;
    id->owner_ = kNoOwner;
    id->isServer_ = id->isClient_ = id->isLocalPlayer_ = id->isOwned_ = false;
    // Copies made by the network go with it; scene objects stay, as they were loaded.
    if (id->sceneId == 0 && !id->gameObject().destroyed()) world().destroy(&id->gameObject());
  }
  peers_.clear();
}

void NetworkSystem::stop() {
  if (mode_ == Mode::Offline) return;
  if (session_) session_->stop();
  if (!polling_) {
    session_.reset();
    transport_.reset();
  }
  forgetAll();
  mode_ = Mode::Offline;
  expectedScene_.clear();
  loadGrace_ = false;
  log("network stopped");
}

void NetworkSystem::shutdown() { stop(); }

bool NetworkSystem::isConnectedClient() const {
  return mode_ == Mode::Host ||
         (mode_ == Mode::Client && session_ && session_->isReady(session_->serverConnection()));
}

net::Endpoint NetworkSystem::localEndpoint() const {
  return transport_ ? transport_->localEndpoint() : net::Endpoint{};
}

std::uint32_t NetworkSystem::allocateNetId() {
  std::uint32_t id = nextNetId_++;
  if (id == NetworkIdentity::kReservedNetId) id = nextNetId_++;
  return id;
}

void NetworkSystem::setUp(NetworkIdentity& id) {
  id.behaviours_.clear();
  int index = 0;
  for (NetworkBehaviour* b : id.gameObject().getComponentsInChildren<NetworkBehaviour>(true)) {
    b->setNetIndex(index++);
    id.behaviours_.push_back(b);
  }
  id.system_ = this;
}

NetworkBehaviour* NetworkSystem::behaviourOf(NetworkIdentity& id, std::uint32_t index) const {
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
  if (id->netId_ != 0) return true;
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
  for (auto& b : id->behaviours_) {
    if (!b) continue;
    b->clearDirty();
    b->OnStartServer();
    if (mode_ == Mode::Host) b->OnStartClient();
    if (id->isOwned_) b->OnStartAuthority();
    if (id->isLocalPlayer_) b->OnStartLocalPlayer();
  }
  for (auto& [conn, peer] : peers_) {
    if (conn == kHostConnection || !peer.ready) continue;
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
  w.string(id.sceneId ? std::string() : templateNameOf(id), 256);
  w.u8(flags);
  w.varU32(id.owner_ == kNoOwner ? 0 : id.owner_ + 1);
  w.vec3(id.transform().position());
  w.quat(id.transform().rotation());
  writeState(w, id);
}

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
  if (flags & kPersistent) world().dontDestroyOnLoad(id->gameObject().transform().root().gameObject());
  if (sceneId != 0) id->transform().setPositionAndRotation(position, rotation);
  if (auto* nt = id->gameObject().getComponent<NetworkTransform>()) nt->snapTo(position, rotation);
  // Initial state: stored, no hooks, before Start.
  const std::uint32_t count = r.varU32();
  for (std::uint32_t i = 0; i < count && r.ok(); ++i) {
    const std::uint32_t length = r.varU32();
    net::ByteReader state = r.sub(length);
    NetworkBehaviour* b = behaviourOf(*id, i);
    const net::NetClassTable* table = b ? b->table() : nullptr;
    if (!table) continue;
    for (auto& var : table->syncVars)
      if (!var.read(*b, state, *this, false)) break;
  }
  if (!r.ok()) {
    id->system_ = nullptr;
    id->netId_ = 0;
    if (sceneId == 0) world().destroy(&id->gameObject());
    return false;
  }
  spawned_[netId] = id;
  for (auto& b : id->behaviours_) {
    if (!b) continue;
    b->OnStartClient();
    if (id->isOwned_) b->OnStartAuthority();
    if (id->isLocalPlayer_) b->OnStartLocalPlayer();
  }
  return true;
}

void NetworkSystem::identityDestroyed(NetworkIdentity& id) {
  const std::uint32_t netId = id.netId_;
  id.system_ = nullptr;
  if (netId == 0) return;
  auto it = spawned_.find(netId);
  if (it == spawned_.end() || it->second.get() != &id) return;
  spawned_.erase(it);
  if (!isServer()) return;
  net::ByteWriter w(8);
  w.varU32(netId);
  for (auto& [conn, peer] : peers_) {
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
    if (conn == kHostConnection && mode_ == Mode::Host) {
      id.isOwned_ = owned;
      for (auto& b : id.behaviours_)
        if (b) owned ? b->OnStartAuthority() : b->OnStopAuthority();
      return;
    }
    net::ByteWriter w(8);
    w.varU32(id.netId_);
    w.boolean(owned);
    sendTo(conn, Channel::Reliable, NetMessage::Authority, w.data());
  };
  tell(previous, false);
  tell(connection, true);
  return true;
}

void NetworkSystem::changeScene(const std::string& scene) {
  if (!isServer()) {
    log("scene change refused: not a server");
    return;
  }
  if (!world().loadScene(scene)) return;
  serverScene_ = scene;
  net::ByteWriter w(300);
  w.string(scene, 256);
  for (auto& [conn, peer] : peers_) {
    if (conn == kHostConnection) continue;
    peer.ready = false;
    // Until it is ready, this side may stall loading too: neither end must take that for a loss.
    setLoadGrace(conn, true);
    sendTo(conn, Channel::Reliable, NetMessage::SceneChange, w.data());
  }
  // Out now, not at the end of the frame: the clients must hear of it (and widen their limit)
  // before this side's load holds its frame.
  if (session_) session_->flush();
}

void NetworkSystem::setLoadGrace(ConnectionId id, bool on) {
  if (transport_) transport_->setSilenceGrace(id, on);
}

void NetworkSystem::clientLoadGrace(bool on) {
  loadGrace_ = on;
  graceLoaded_ = false;
  graceSinceMs_ = net::steadyMs();
  if (session_) setLoadGrace(session_->serverConnection(), on);
}

void NetworkSystem::sceneUnloading(const std::string&) { unloading_ = true; }

void NetworkSystem::sceneLoaded(const std::string& scene) {
  unloading_ = false;
  guarded("scene loaded", [&] { afterSceneLoad(scene); });
}

void NetworkSystem::afterSceneLoad(const std::string& scene) {
  if (isServer()) {
    serverScene_ = scene;
    // Scene objects with an identity get their network ids in file order, the same on every peer.
    for (auto* id : world().findObjectsOfType<NetworkIdentity>(true))
      if (id->sceneId != 0 && id->netId_ == 0 && !id->gameObject().persistent()) spawn(id->gameObject());
    if (mode_ == Mode::Host) peerReady(kHostConnection);
    return;
  }
  if (mode_ == Mode::Client && scene == expectedScene_ && session_) {
    expectedScene_.clear();
    if (loadGrace_) {
      graceLoaded_ = true;
      graceSinceMs_ = net::steadyMs();
    }
    net::ByteWriter w(300);
    w.string(scene, 256);
    sendTo(session_->serverConnection(), Channel::Reliable, NetMessage::Ready, w.data());
  }
}

void NetworkSystem::peerReady(std::uint32_t connection) {
  auto it = peers_.find(connection);
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  peer.ready = true;
  if (connection != kHostConnection) {
    setLoadGrace(connection, false);
    log("client ready: connection " + std::to_string(connection) + " in " + serverScene_);
    for (auto& [netId, ref] : spawned_) {
      NetworkIdentity* id = ref.get();
      if (!id || peer.known.count(netId)) continue;
      net::ByteWriter w(net::kMaxMessageBytes);
      writeSpawn(w, *id, connection);
      if (!w.ok()) continue;
      sendTo(connection, Channel::Reliable, NetMessage::Spawn, w.data());
      peer.known.insert(netId);
    }
  }
  if (!peer.player)
    if (NetworkManager* m = manager()) m->serverAddPlayer(connection);
}

void NetworkSystem::disconnect(std::uint32_t connection) {
  if (!session_) return;
  if (mode_ == Mode::Client) {
    session_->close(session_->serverConnection(), net::CloseCode::Normal);
    return;
  }
  if (connection == kHostConnection) return;
  session_->close(connection, net::CloseCode::Refused);
}

std::vector<std::uint32_t> NetworkSystem::connections() const {
  std::vector<std::uint32_t> out;
  for (auto& [conn, peer] : peers_) out.push_back(conn);
  return out;
}

std::string NetworkSystem::describeConnection(std::uint32_t connection) const {
  if (connection == kHostConnection && mode_ == Mode::Host) return "host's own client";
  return session_ ? session_->describe(connection) : "connection " + std::to_string(connection);
}

NetworkIdentity* NetworkSystem::find(std::uint32_t netId) const {
  auto it = spawned_.find(netId);
  return it == spawned_.end() ? nullptr : it->second.get();
}

std::vector<NetworkIdentity*> NetworkSystem::spawned() const {
  std::vector<NetworkIdentity*> out;
  for (auto& [netId, ref] : spawned_)
    if (ref) out.push_back(ref.get());
  return out;
}

GameObject* NetworkSystem::playerOf(std::uint32_t connection) const {
  auto it = peers_.find(connection);
  return it == peers_.end() ? nullptr : it->second.player.get();
}

std::uint32_t NetworkSystem::netIdOf(const GameObject* go) const {
  if (!go) return 0;
  auto* id = go->getComponent<NetworkIdentity>();
  return id ? id->netId_ : 0;
}

GameObject* NetworkSystem::objectOf(std::uint32_t netId) const {
  NetworkIdentity* id = find(netId);
  return id ? &id->gameObject() : nullptr;
}

void NetworkSystem::sendTo(std::uint32_t connection, Channel channel, NetMessage type,
                           std::span<const std::uint8_t> payload) {
  if (session_) session_->send(connection, channel, u8(type), payload);
}

void NetworkSystem::sendToObservers(NetworkIdentity& id, Channel channel, NetMessage type,
                                    std::span<const std::uint8_t> payload, std::uint32_t except) {
  for (auto& [conn, peer] : peers_)
    if (conn != kHostConnection && conn != except && peer.known.count(id.netId_))
      sendTo(conn, channel, type, payload);
}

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
  if (!encode(w, *this)) {
    log("command " + b.table()->commands[index].name + " not sent: an argument cannot travel");
    return;
  }
  sendTo(session_->serverConnection(), Channel::Reliable, NetMessage::Command, w.data());
}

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

void NetworkSystem::sendSyncVars() {
  for (auto& [netId, ref] : spawned_) {
    NetworkIdentity* id = ref.get();
    if (!id) continue;
    for (auto& bref : id->behaviours_) {
      NetworkBehaviour* b = bref.get();
      if (!b || b->dirtyMask() == 0) continue;
      const std::uint32_t mask = b->dirtyMask();
      b->clearDirty();
      const net::NetClassTable* table = b->table();
      net::ByteWriter w(net::kMaxMessageBytes);
      w.varU32(netId);
      w.varU32(static_cast<std::uint32_t>(b->netIndex()));
      w.varU32(mask);
      for (std::size_t i = 0; i < table->syncVars.size() && i < 32; ++i)
        if (mask & (1u << i)) table->syncVars[i].write(*b, w, *this);
      if (w.ok()) sendToObservers(*id, Channel::Reliable, NetMessage::SyncVars, w.data());
    }
  }
}

void NetworkSystem::sendTransforms() {
  const double now = world().time().unscaledTime;
  for (auto& [netId, ref] : spawned_) {
    NetworkIdentity* id = ref.get();
    auto* nt = id ? id->gameObject().getComponent<NetworkTransform>() : nullptr;
    Vec3 p;
    Quat q;
    if (!nt || !nt->wantsToSend(now, p, q)) continue;
    net::ByteWriter w(64);
    w.varU32(netId);
    w.vec3Quantised(p);
    w.quat(q);
    if (isServer()) sendToObservers(*id, Channel::Unreliable, NetMessage::Transform, w.data(),
                                    nt->clientAuthority ? id->owner_ : kNoOwner);
    else if (session_) sendTo(session_->serverConnection(), Channel::Unreliable, NetMessage::Transform, w.data());
  }
}

void NetworkSystem::networkReceive() {
  if (!session_) return;
  polling_ = true;
  session_->poll(*this);
  polling_ = false;
  // A server that stays quiet after this peer's load (nothing to spawn) still gets the usual
  // limit back in the end.
  if (loadGrace_ && mode_ == Mode::Client && net::steadyMs() > graceSinceMs_ + net::kLoadGraceMs)
    clientLoadGrace(false);
  // A client that lost its server keeps the idle session until here.
  if (mode_ == Mode::Offline) {
    session_.reset();
    transport_.reset();
  }
}

void NetworkSystem::networkSend() {
  if (!session_) return;
  if (isServer()) sendSyncVars();
  sendTransforms();
  session_->flush();
}

void NetworkSystem::onPeerReady(ConnectionId id) {
  guarded("client connect", [&] { peerConnected(id); });
}

void NetworkSystem::peerConnected(ConnectionId id) {
  if (mode_ == Mode::Client) {
    log("connected to the server");
    if (NetworkManager* m = manager()) m->OnClientConnect();
    return;
  }
  peers_[id] = Peer{};
  log("client connected: " + session_->describe(id));
  setLoadGrace(id, true);
  net::ByteWriter w(300);
  w.string(serverScene_, 256);
  sendTo(id, Channel::Reliable, NetMessage::SceneChange, w.data());
  if (NetworkManager* m = manager()) m->OnServerConnect(NetworkConnection{id});
}

void NetworkSystem::onPeerClosed(ConnectionId id, net::NetError error, bool wasReady) {
  guarded("disconnect", [&] { peerClosed(id, error, wasReady); });
}

void NetworkSystem::peerClosed(ConnectionId id, net::NetError error, bool wasReady) {
  if (mode_ == Mode::Client) {
    lostServer(error);
    return;
  }
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  peers_.erase(it);
  if (!wasReady) return;
  log("client disconnected: connection " + std::to_string(id) +
      (error == net::NetError::None ? "" : std::string(" (") + net::errorName(error) + ")"));
  // What the client owned leaves with it: its player object, and what it had authority over.
  for (auto* identity : spawned())
    if (identity->owner_ == id) world().destroy(&identity->gameObject());
  if (NetworkManager* m = manager()) m->OnServerDisconnect(NetworkConnection{id});
}

void NetworkSystem::lostServer(net::NetError error) {
  log(std::string("disconnected from the server") +
      (error == net::NetError::None ? "" : std::string(": ") + net::errorName(error)));
  // The session is idle by now; let go of it after this poll.
  mode_ = Mode::Offline;
  forgetAll();
  expectedScene_.clear();
  loadGrace_ = false;
  if (NetworkManager* m = manager()) m->OnClientDisconnect(error);
}

template <class F>
void NetworkSystem::guarded(const char* where, F&& f) {
  // Game code runs inside these (hooks, commands, client calls, callbacks); what it throws is
  // reported like any callback's, and the network goes on.
  try {
    f();
  } catch (...) {
    world().reportException(where, std::current_exception());
  }
}

bool NetworkSystem::onMessage(ConnectionId from, std::uint8_t type, net::ByteReader& r) {
  const auto t = static_cast<NetMessage>(type);
  // Sent after the load here, so the server is past its own: the usual limit applies again.
  if (mode_ == Mode::Client && graceLoaded_ && loadGrace_) clientLoadGrace(false);
  bool ok = true;
  guarded("network message", [&] { ok = mode_ == Mode::Client ? onClientMessage(t, r) : onServerMessage(from, t, r); });
  if (!r.ok()) return false;
  // A handler that threw leaves its bytes unread; that's the game's fault, not the peer's.
  if (ok && !r.atEnd()) r.sub(r.remaining());
  return ok;
}

bool NetworkSystem::onServerMessage(ConnectionId from, NetMessage type, net::ByteReader& r) {
  switch (type) {
    case NetMessage::Ready: {
      // Ready for a scene the server has left since is stale: the client's next one counts.
      const std::string scene = r.string(256);
      if (!r.ok()) return false;
      if (scene == serverScene_) peerReady(from);
      return true;
    }
    case NetMessage::Command:
      return readBehaviourCall(r, true, from);
    case NetMessage::Transform:
      return readTransform(r, from);
    default:
      return false;  // what only a server sends
  }
}

bool NetworkSystem::onClientMessage(NetMessage type, net::ByteReader& r) {
  switch (type) {
    case NetMessage::SceneChange: {
      const std::string scene = r.string(256);
      if (!r.ok() || !safeAssetName(scene)) return false;
      expectedScene_ = scene;
      clientLoadGrace(true);
      if (!world().loadScene(scene)) {
        log("the server's scene '" + scene + "' is not here");
        disconnect(0);
      }
      return true;
    }
    case NetMessage::Spawn:
      return readSpawn(r);
    case NetMessage::Destroy: {
      const std::uint32_t netId = r.varU32();
      if (!r.ok()) return false;
      if (NetworkIdentity* id = find(netId)) {
        spawned_.erase(netId);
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
      if (NetworkIdentity* id = find(netId); id && id->isOwned_ != owned) {
        id->isOwned_ = owned;
        for (auto& b : id->behaviours_)
          if (b) owned ? b->OnStartAuthority() : b->OnStopAuthority();
      }
      return true;
    }
    case NetMessage::Transform:
      return readTransform(r, 0);
    default:
      return false;
  }
}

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
  if (t.extra >= defs.size()) return false;
  // The one ownership check: a client commands only through what its connection owns.
  if (command && t.identity->owner_ != from) {
    log("dropped " + defs[t.extra].name + " on " + t.identity->gameObject().name() + " (net id " +
        std::to_string(t.netId) + ") from connection " + std::to_string(from) + ": not its owner");
    r.sub(r.remaining());
    return true;
  }
  return defs[t.extra].invoke(*t.behaviour, r, *this);
}

bool NetworkSystem::readSyncVars(net::ByteReader& r) {
  const Target t = readTarget(r);
  if (!r.ok() || !t.table) return r.ok();
  const std::uint32_t mask = t.extra;
  const auto& vars = t.table->syncVars;
  if (vars.size() < 32 && (mask >> vars.size()) != 0) return false;
  for (std::size_t i = 0; i < vars.size() && i < 32; ++i)
    if ((mask & (1u << i)) && !vars[i].read(*t.behaviour, r, *this, true)) return false;
  return true;
}

bool NetworkSystem::readTransform(net::ByteReader& r, ConnectionId from) {
  const std::uint32_t netId = r.varU32();
  const Vec3 p = r.vec3Quantised();
  const Quat q = r.quat();
  if (!r.ok()) return false;
  NetworkIdentity* id = find(netId);
  auto* nt = id ? id->gameObject().getComponent<NetworkTransform>() : nullptr;
  if (!nt) return true;
  if (isServer()) {
    // Only the owner of a client-moved object may move it; anything else is ignored.
    if (!nt->clientAuthority || id->owner_ != from) return true;
    nt->received(p, q, world().time().unscaledTime);
    net::ByteWriter w(64);
    w.varU32(netId);
    w.vec3Quantised(p);
    w.quat(q);
    sendToObservers(*id, Channel::Unreliable, NetMessage::Transform, w.data(), from);
    return true;
  }
  nt->received(p, q, world().time().unscaledTime);
  return true;
}

void NetworkSystem::registerConsole() {
  Console& console = world().service<Console>();
  console.add({"net", "net", "network role, address, connections and networked objects", 0, 0, false,
               [this](const ConsoleArgs&) {
                 static const char* names[] = {"offline", "server", "host", "client"};
                 std::ostringstream out;
                 const net::Endpoint at = localEndpoint();
                 out << "role " << names[static_cast<int>(mode_)] << ", address "
                     << (at.host.empty() ? "-" : at.host) << ", port " << at.port;
                 if (faults_.active()) out << ", netsim " << faults_.text();
                 world().service<Console>().print(out.str());
                 if (session_ && transport_) {
                   for (auto id : transport_->connections()) {
                     auto info = transport_->info(id);
                     world().service<Console>().print(
                         "  connection " + std::to_string(id) + " " + (info ? info->remote.text() : "?") +
                         " rtt " + std::to_string(info ? info->roundTripMs : 0) + " ms");
                   }
                 }
                 for (auto* id : spawned()) {
                   const std::uint32_t owner = id->ownerConnection();
                   world().service<Console>().print(
                       "  object " + std::to_string(id->netId()) + " " + templateNameOf(*id) + " owner " +
                       (owner == kNoOwner ? std::string("server") : std::to_string(owner)));
                 }
               }});
  console.add({"netsim", "netsim [off | loss=P delay=MS jitter=MS dup=P reorder=P seed=N]",
               "simulated network faults on what this peer receives", 0, -1, false,
               [this](const ConsoleArgs& a) {
                 if (!a.empty()) {
                   std::string text, error;
                   for (auto& w : a.words()) text += w + " ";
                   auto f = net::FaultSettings::parse(text, error);
                   if (!f) throw ConsoleError(error);
                   // Without a seed of its own, the world's keeps runs repeatable.
                   if (text.find("seed=") == std::string::npos) f->seed = world().config().seed;
                   setFaults(*f);
                 }
                 world().service<Console>().print("netsim " + faults_.text());
               }});
}

}  // namespace rf
