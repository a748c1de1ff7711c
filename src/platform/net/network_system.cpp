// The networking layer of one world: sessions, connections and the frame hooks; see
// network_system.hpp. Spawning, message dispatch and scene changes have files of their own.
#include "platform/net/network_system.hpp"

#include "platform/console/console.hpp"
#include "platform/net/enet_transport.hpp"
#include "platform/net/network_behaviour.hpp"
#include "platform/net/network_manager.hpp"
#include "platform/net/network_system_internal.hpp"
#include "platform/net/network_transform.hpp"
#include "platform/net/timeouts.hpp"

#include <cmath>
#include <charconv>
#include <sstream>

namespace rf {

using namespace netsys;
using net::Channel;
using net::ConnectionId;

namespace {

// Runs one peer's session: opens and closes it, keeps the mode, and drives it from two frame
// hooks, networkReceive and networkSend. While polled, the session reports connections through
// onPeerReady and onPeerClosed, which update peers_ and tell the manager. Such a callback may stop
// the network in mid-poll, so polling_ delays the release of session and transport until the poll
// is over. The join target and try count live outside the session, which lets a failed join be
// opened again. Fault settings that are missing, unreadable or not positive read as 0.
float settingNumber(const World& w, const char* key) {
  const std::string v = w.setting(key);
  float f = 0;
  if (v.empty() || std::from_chars(v.data(), v.data() + v.size(), f).ec != std::errc()) return 0;
  return std::isfinite(f) && f > 0 ? std::min(f, 60000.0f) : 0;
}

}  // namespace

NetworkSystem::NetworkSystem(World& world)
    : Service(world), refusals_([this](const std::string& line) { log(line); }) {
  factory_ = [] { return std::make_unique<net::EnetTransport>(); };
  // Percentages get a cap of their own: a setting of 250 becomes 100, while delay and jitter may
  // go up to 60000.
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
  nextReadyCheckMs_ = 0;  // the ready limit follows the faults
  if (transport_) transport_->setFaults(f);
}

void NetworkSystem::setManager(NetworkManager* m) {
  // Null clears the entry whoever holds it, which is why NetworkManager::OnDestroy first checks
  // that it is the one registered. A second manager does not replace a live first one.
  if (!m) manager_.reset();
  else if (!manager_) manager_ = m;
}
NetworkManager* NetworkSystem::manager() const { return manager_.get(); }

// A session can outlive the Offline switch when the network stopped during a poll. Outside the
// poll it is dropped here; inside, its poll() is still on the call stack, so the start is refused
// with an error instead.
bool NetworkSystem::releaseStaleSession(std::string& error) {
  if (!session_) return true;
  if (polling_) {
    error = "the last connection is still closing; start again next frame";
    return false;
  }
  // The session goes first, as it was built on a reference to the transport.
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
  // Set before the start, so that the simulated faults already apply while connecting.
  transport_->setFaults(faults_);
  session_ = std::make_unique<net::Session>(*transport_, [this](const std::string& l) { log(l); });
  // The session is told to allow the types from SceneChange to Transform; a new message type must
  // lie between these two or be allowed separately.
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
  // The mode changes only once the session is open, so a failed start leaves the peer Offline and
  // free to try again.
  mode_ = withLocalClient ? Mode::Host : Mode::Server;
  serverScene_ = world().activeSceneName();
  // Ids start over with each server; stopping the last one emptied spawned_, so no old id is still
  // in use.
  nextNetId_ = 1;
  peers_.clear();
  // The host's own client gets an entry like a remote one, so ownership checks and player creation
  // treat both alike. It has no connection behind it, which is why loops that send skip it.
  if (withLocalClient) peers_[kHostConnection] = Peer{};
  log("server started on " + transport_->localEndpoint().text());
  return true;
}

bool NetworkSystem::startClient(const net::Endpoint& server, const net::Endpoint& local, std::string& error) {
  // Kept for further tries: retries go through openClient alone, so the count set to 0 here is not
  // reset by them.
  joinServer_ = server;
  joinLocal_ = local;
  joinTries_ = 0;
  joined_ = false;
  retryJoin_ = false;
  return openClient(error);
}

bool NetworkSystem::openClient(std::string& error) {
  if (!openSession([&](net::Session& s, std::string& e) { return s.startClient(joinServer_, joinLocal_, e); }, error))
    return false;
  mode_ = Mode::Client;
  log("connecting to " + joinServer_.text());
  return true;
}

bool NetworkSystem::retryJoin(net::NetError error) {
  // Worth another try: a link that lost the join on its way. A refusal stays a refusal, and
  // nobody answering at all is most likely a wrong address.
  const bool transient = error == net::NetError::Timeout || error == net::NetError::HandshakeTimeout;
  if (joined_ || !transient || joinTries_ >= net::kJoinRetries) return false;
  ++joinTries_;
  log("joining " + joinServer_.text() + " failed (" + net::errorName(error) + "); trying again (" +
      std::to_string(joinTries_) + " of " + std::to_string(net::kJoinRetries) + ")");
  // Only noted here, because this runs inside the poll; networkReceive opens the next try after
  // releasing the old session.
  retryJoin_ = true;
  return true;
}

void NetworkSystem::forgetAll() {
  // Walks a copy with spawned_ already empty, so whatever the destruction below sets off cannot
  // change the map being walked.
  auto all = spawned_;
  spawned_.clear();
  for (auto& [netId, ref] : all) {
    NetworkIdentity* id = ref.get();
    if (!id) continue;
    // Cleared before the object is destroyed, so that NetworkIdentity::OnDestroy finds no system
    // and does not call back into this one.
    id->system_ = nullptr;
    id->netId_ = 0;
    id->owner_ = kNoOwner;
    id->isServer_ = id->isClient_ = id->isLocalPlayer_ = id->isOwned_ = false;
    bindBehaviours(*id, false);
    // Copies made by the network go with it; scene objects stay, as they were loaded.
    if (id->sceneId == 0 && !id->gameObject().destroyed()) world().destroy(&id->gameObject());
  }
  peers_.clear();
  refusals_.clear();
  changedSyncVars_.clear();
  poseSources_.clear();
}

void NetworkSystem::stop() {
  if (mode_ == Mode::Offline) return;
  if (session_) session_->stop();
  // During a poll the session is still on the call stack. It is left idle then, and networkReceive
  // releases it after the poll because the mode is Offline.
  if (!polling_) {
    session_.reset();
    transport_.reset();
  }
  forgetAll();
  mode_ = Mode::Offline;
  expectedScene_.clear();
  holdUntilLoaded_ = false;
  held_.clear();
  loadGrace_ = false;
  retryJoin_ = false;
  log("network stopped");
}

void NetworkSystem::shutdown() { stop(); }

bool NetworkSystem::isConnectedClient() const {
  // A host's own client has no handshake to wait for, so it counts as connected as long as the
  // host runs.
  return mode_ == Mode::Host ||
         (mode_ == Mode::Client && session_ && session_->isReady(session_->serverConnection()));
}

net::Endpoint NetworkSystem::localEndpoint() const {
  return transport_ ? transport_->localEndpoint() : net::Endpoint{};
}

std::uint32_t NetworkSystem::allocateNetId() {
  std::uint32_t id = nextNetId_++;
  // Steps over the reserved number: the id after 9998 is 10000.
  if (id == NetworkIdentity::kReservedNetId) id = nextNetId_++;
  return id;
}


void NetworkSystem::disconnect(std::uint32_t connection) {
  if (!session_) return;
  // A client has just the one connection, so the id passed in does not matter here.
  if (mode_ == Mode::Client) {
    session_->close(session_->serverConnection(), net::CloseCode::Normal);
    return;
  }
  // The host's own client has no connection to close; it ends with stopHost.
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

// Gives 0 alike for null, for an object without an identity and for one not spawned. objectOf(0)
// is null in turn, since ids start at 1.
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
  // Only clients that were sent the object's spawn get the message; to the others its id would
  // mean nothing yet. `except` leaves out one connection.
  for (auto& [conn, peer] : peers_)
    if (conn != kHostConnection && conn != except && peer.known.count(id.netId_))
      sendTo(conn, channel, type, payload);
}


void NetworkSystem::networkReceive() {
  if (!session_) return;
  // Tells stop() and releaseStaleSession() that a callback may be running inside poll(), so
  // neither destroys the session under it.
  polling_ = true;
  session_->poll(*this);
  polling_ = false;
  // The server's scene was found but would not load (a damaged file): what it sent for that scene
  // cannot be read, and the server would wait for this peer in vain.
  if (holdUntilLoaded_ && mode_ == Mode::Client && !world().scenePending()) {
    log("the server's scene '" + expectedScene_ + "' did not load here");
    holdUntilLoaded_ = false;
    held_.clear();
    disconnect(0);
  }
  if (isServer()) {
    refusals_.tick(net::steadyMs());
    closeUnready();
  }
  // A server that stays quiet after this peer's load (nothing to spawn) still gets the usual
  // limit back in the end.
  if (loadGrace_ && mode_ == Mode::Client && net::steadyMs() > graceSinceMs_ + net::kLoadGraceMs)
    clientLoadGrace(false);
  // A client that lost its server keeps the idle session until here.
  if (mode_ == Mode::Offline) {
    session_.reset();
    transport_.reset();
  }
  // Comes after the release above, since openSession needs the old session gone. If the new try
  // cannot even open, the manager is told now, because retryJoin had kept the loss from it.
  if (retryJoin_) {
    retryJoin_ = false;
    std::string error;
    if (!openClient(error)) {
      log("joining " + joinServer_.text() + " failed: " + error);
      if (NetworkManager* m = manager()) m->OnClientDisconnect(net::NetError::ConnectFailed);
    }
  }
}

std::uint32_t NetworkSystem::readyLimitMs() const {
  // A limit set explicitly wins. Otherwise it follows the simulated faults: the silence timeout
  // for them plus 5 seconds, so slower links get longer to load.
  if (readyLimitMs_ != 0) return readyLimitMs_;
  return net::silenceTimeoutMs(faults_, true) + 5000;
}

void NetworkSystem::closeUnready() {
  if (!session_) return;
  const std::uint64_t now = net::steadyMs();
  // Everyone ready, or nobody late yet: the usual frame ends here.
  if (now < nextReadyCheckMs_) return;
  // UINT64_MAX means no check is due, and each waiting client pulls it down to its own deadline.
  // With a scene sent at 1000 and a limit of 20000 that is 21001, the first millisecond the test
  // below counts as late. changeScene and peerConnected set it to 0 when a new wait begins.
  nextReadyCheckMs_ = UINT64_MAX;
  for (auto& [conn, peer] : peers_) {
    if (conn == kHostConnection || peer.ready) continue;
    if (now - peer.sceneSentMs <= readyLimitMs()) {
      nextReadyCheckMs_ = std::min(nextReadyCheckMs_, peer.sceneSentMs + readyLimitMs() + 1);
      continue;
    }
    if (!session_->isReady(conn)) {
      nextReadyCheckMs_ = now;  // late already: looked at again next frame
      continue;
    }
    log("Closed " + session_->describe(conn) + ": not ready in '" + serverScene_ + "' within " +
        std::to_string(readyLimitMs() / 1000) + " s");
    session_->close(conn, net::CloseCode::Refused);
    // Keeps the check due next frame, in case the closed connection is still listed then.
    nextReadyCheckMs_ = now;
  }
}

void NetworkSystem::networkSend() {
  if (!session_) return;
  const double now = world().time().unscaledTime;
  // The small tolerance lets a frame that falls just short of its tick through rounding still
  // send.
  if (now + 1e-4 < nextSendAt_) return;
  // Steady ticks; after a long frame the next one is a whole interval away, not a burst.
  nextSendAt_ = now - nextSendAt_ < kSendInterval ? nextSendAt_ + kSendInterval : now + kSendInterval;
  // SyncVars flow from the server only, while sendTransforms runs on every role. One flush at the
  // end sends out what both have queued.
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
  // No loading grace before its first Ready: a connection that never gets that far must not
  // hold a slot for the length of a load.
  peers_[id] = Peer{.sceneSentMs = net::steadyMs()};
  nextReadyCheckMs_ = 0;
  log("client connected: " + session_->describe(id));
  // A new client learns the current scene through the same message as a scene change. Its objects
  // are not sent here: they follow from peerReady, once it has loaded.
  net::ByteWriter w(300);
  w.string(serverScene_, 256);
  sendTo(id, Channel::Reliable, NetMessage::SceneChange, w.data());
  // At this point the client is connected but not in the scene, and its player object does not
  // exist yet.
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
  refusals_.forget(id);
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  // Erased before its objects are destroyed, so identityDestroyed sends Destroy messages to the
  // remaining clients only.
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
  // Done even if the join is tried again, so that the next session starts with no objects or peers
  // from this one.
  forgetAll();
  expectedScene_.clear();
  holdUntilLoaded_ = false;
  held_.clear();
  loadGrace_ = false;
  // While another try follows, the manager hears nothing; its base OnClientDisconnect would stop
  // the client and load the offline scene.
  if (retryJoin(error)) return;
  if (NetworkManager* m = manager()) m->OnClientDisconnect(error);
}

void NetworkSystem::registerConsole() {
  Console& console = world().service<Console>();
  console.add({"net", "net", "network role, address, connections and networked objects", 0, 0, false,
               [this](const ConsoleArgs&) {
                 // Indexed by the value of mode_, so the names must stay in the order of the Mode
                 // enum.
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
                 // Without arguments the command changes nothing and only prints the current
                 // faults.
                 if (!a.empty()) {
                   std::string text, error;
                   for (auto& w : a.words()) text += w + " ";
                   auto f = net::FaultSettings::parse(text, error);
                   // Thrown before setFaults, so a line that does not parse leaves the current
                   // faults in force.
                   if (!f) throw ConsoleError(error);
                   // Without a seed of its own, the world's keeps runs repeatable.
                   if (text.find("seed=") == std::string::npos) f->seed = world().config().seed;
                   setFaults(*f);
                 }
                 world().service<Console>().print("netsim " + faults_.text());
               }});
}

}  // namespace rf
