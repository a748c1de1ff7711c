// The networking layer of one world: host, server or client over a transport; spawning,
// commands, client calls, synchronised variables, transforms, scene changes; the `net` and
// `netsim` console commands. Game code reaches it through NetworkManager, NetworkIdentity and
// NetworkBehaviour.
#pragma once

#include "platform/core/function_ref.hpp"
#include "platform/core/service.hpp"
#include "platform/net/fault_simulator.hpp"
#include "platform/net/net_args.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/refusal_log.hpp"
#include "platform/net/session.hpp"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace rf {

class GameObject;
class NetworkBehaviour;
namespace net {
struct NetClassTable;
}
class NetworkManager;
class NetworkTransform;

// Message types of this layer, above the session's handshake.
enum class NetMessage : std::uint8_t {
  SceneChange = 16,  // S->C: scene name
  Ready,             // C->S: the scene (named) is loaded
  Spawn,             // S->C: see NetworkSystem::writeSpawn
  Destroy,           // S->C: net id
  Command,           // C->S: net id, component index, message index, arguments
  ClientCall,        // S->C: same
  SyncVars,          // S->C: net id, component index, changed mask, values
  Authority,         // S->C: net id, owned
  Transform,         // both ways, unreliable: poses of several objects (net::writePose)
};

class NetworkSystem final : public Service, private net::SessionEvents, public net::NetIdResolver {
public:
  enum class Mode : std::uint8_t { Offline, Server, Host, Client };
  using TransportFactory = std::function<std::unique_ptr<net::Transport>()>;
  static constexpr std::uint32_t kHostConnection = 0;  // the host's own client
  // What a peer has to say goes out at these ticks, to each connection in one flush: the
  // calls and state queued since the last one, and the poses that changed.
  static constexpr double kSendInterval = 0.05;

  explicit NetworkSystem(World& world);
  ~NetworkSystem() override;

  // Tests swap ENet for the in-memory transport.
  void setTransportFactory(TransportFactory f) { factory_ = std::move(f); }
  void setFaults(const net::FaultSettings& f);
  // Server: a connection that has not reported Ready this long after it was sent a scene is
  // closed (the loading grace fits in it). Tests shorten it.
  void setReadyLimitMs(std::uint32_t ms) {
    readyLimitMs_ = ms;
    nextReadyCheckMs_ = 0;
  }
  std::uint32_t readyLimitMs() const;
  const net::FaultSettings& faults() const { return faults_; }

  bool startServer(const net::Endpoint& at, std::size_t maxConnections, bool withLocalClient,
                   std::string& error);
  bool startClient(const net::Endpoint& server, const net::Endpoint& local, std::string& error);
  // Closes every connection, forgets every networked object (destroying the spawned copies
  // that aren't scene objects) and goes offline. No callbacks.
  void stop();

  Mode mode() const { return mode_; }
  bool isServer() const { return mode_ == Mode::Server || mode_ == Mode::Host; }
  bool isClient() const { return mode_ == Mode::Client || mode_ == Mode::Host; }
  bool isConnectedClient() const;
  net::Endpoint localEndpoint() const;
  // Traffic of the running session (zeros when offline).
  net::Session::Stats stats() const { return session_ ? session_->stats() : net::Session::Stats{}; }
  net::DatagramTotals datagrams() const { return transport_ ? transport_->datagrams() : net::DatagramTotals{}; }

  // Server: give the object a network id and create it on every ready client. `owner` is a
  // connection (kHostConnection for the host's client) or NetworkIdentity::kNoOwner.
  bool spawn(GameObject& go, std::uint32_t owner, bool isPlayer = false);
  bool spawn(GameObject& go);
  // Server: every peer loads `scene`; clients report ready once loaded, then get its objects.
  void changeScene(const std::string& scene);
  // Server: close a client's connection (it hears Refused). Client: close its own connection.
  void disconnect(std::uint32_t connection);
  std::vector<std::uint32_t> connections() const;  // server: ready or not, host's included
  // A host that nobody has joined or is joining: nothing outside waits on its frames.
  bool hostingAlone() const {
    return mode_ == Mode::Host && peers_.size() <= 1 && (!transport_ || transport_->peerCount() == 0);
  }
  // Readable when something arrives for this peer, or -1.
  int waitHandle() const { return transport_ ? transport_->waitHandle() : -1; }
  // Between frames only (never inside a step): answers what has arrived; see Transport::pump.
  void pumpTransport() {
    if (transport_) transport_->pump();
  }
  std::string describeConnection(std::uint32_t connection) const;
  NetworkIdentity* find(std::uint32_t netId) const;
  std::vector<NetworkIdentity*> spawned() const;
  // Server: the player object of a connection, if it has one.
  GameObject* playerOf(std::uint32_t connection) const;

  void setManager(NetworkManager* m);
  NetworkManager* manager() const;

  // NetIdResolver
  std::uint32_t netIdOf(const GameObject* go) const override;
  GameObject* objectOf(std::uint32_t netId) const override;

  // Used by NetworkBehaviour, NetworkIdentity and NetworkTransform.
  using Encoder = FunctionRef<bool(net::ByteWriter&, const net::NetIdResolver&)>;
  void sendCommand(NetworkBehaviour& b, int index, const Encoder& encode);
  void sendClientCall(NetworkBehaviour& b, int index, const Encoder& encode);
  void identityDestroyed(NetworkIdentity& id);
  // Server: a component's first sync var write since the last send tick.
  void syncVarsChanged(NetworkBehaviour& b, std::uint32_t netId);
  bool setOwner(NetworkIdentity& id, std::uint32_t connection);
  // Server, inside a command's handler: what the sender asked for is refused. Logged once per
  // connection and kind, then counted; a connection refused too often is closed.
  void refuseCommand(const std::string& kind, const std::string& line);
  // Positions no map reaches: a client that sends one is refused.
  static constexpr float kMaxCoordinate = 10000;

  // Service hooks.
  void networkReceive() override;
  void networkSend() override;
  void sceneUnloading(const std::string& scene) override;
  void sceneLoaded(const std::string& scene) override;
  void treeBuilt(GameObject& root, bool fromScene) override;
  void shutdown() override;

private:
  struct Peer {
    bool ready = false;
    bool everReady = false;        // has reported Ready for some scene
    std::uint64_t sceneSentMs = 0; // steady clock: when it was told its current scene
    std::set<std::uint32_t> known;  // net ids this client has
    Ref<GameObject> player;
  };

  // SessionEvents
  void onPeerReady(net::ConnectionId id) override;
  void onPeerClosed(net::ConnectionId id, net::NetError error, bool wasReady) override;
  bool onMessage(net::ConnectionId id, std::uint8_t type, net::ByteReader& payload) override;

  bool onServerMessage(net::ConnectionId from, NetMessage type, net::ByteReader& r);
  bool onClientMessage(NetMessage type, net::ByteReader& r);
  bool readSpawn(net::ByteReader& r);
  // The object and component a message names (net id, component index, then one more number).
  struct Target {
    std::uint32_t netId = 0, extra = 0;
    NetworkIdentity* identity = nullptr;
    NetworkBehaviour* behaviour = nullptr;
    const net::NetClassTable* table = nullptr;
  };
  Target readTarget(net::ByteReader& r) const;
  bool readBehaviourCall(net::ByteReader& r, bool command, net::ConnectionId from);
  bool readSyncVars(net::ByteReader& r);
  bool readTransform(net::ByteReader& r, net::ConnectionId from);
  bool readReady(net::ByteReader& r, net::ConnectionId from);
  void refused(std::uint32_t connection, const std::string& kind, const std::string& line);

  // Message indices come from the data the object was made from (see treeBuilt), so they are
  // the same on every peer whatever happens to the live object; setUp falls back to the live
  // components for an object assembled in code.
  void index(NetworkIdentity& id);
  void setUp(NetworkIdentity& id);
  // Tells the identity's components it is spawned (or no longer), so they need not look it up.
  void bindBehaviours(NetworkIdentity& id, bool spawned);
  // One start or authority callback of one component; what it throws is logged naming the
  // component, and the others still run.
  void notify(NetworkBehaviour& b, const char* what, void (NetworkBehaviour::*callback)());
  void startCallbacks(NetworkIdentity& id, bool onServer);
  void authorityChanged(NetworkIdentity& id, bool owned);
  void writeSpawn(net::ByteWriter& w, NetworkIdentity& id, std::uint32_t to);
  void writeState(net::ByteWriter& w, NetworkIdentity& id);
  void sendTo(std::uint32_t connection, net::Channel channel, NetMessage type, std::span<const std::uint8_t> p);
  void sendToObservers(NetworkIdentity& id, net::Channel channel, NetMessage type,
                       std::span<const std::uint8_t> p, std::uint32_t except = NetworkIdentity::kNoOwner);
  void peerReady(std::uint32_t connection);
  void sendTransforms();
  void sendPoses(std::uint32_t connection, const Peer* peer);
  void sendSyncVars();
  void forgetAll();
  void lostServer(net::NetError error);
  void registerConsole();
  NetworkBehaviour* behaviourOf(NetworkIdentity& id, std::uint32_t index) const;
  std::uint32_t allocateNetId();
  void log(const std::string& line) const;
  bool releaseStaleSession(std::string& error);
  bool openSession(const std::function<bool(net::Session&, std::string&)>& start, std::string& error);
  template <class F>
  void guarded(const char* where, F&& f);
  void peerConnected(net::ConnectionId id);
  void peerClosed(net::ConnectionId id, net::NetError error, bool wasReady);
  void afterSceneLoad(const std::string& scene);
  void readHeld();
  // One message to its handler: false if it was malformed.
  bool dispatch(net::ConnectionId from, NetMessage type, net::ByteReader& r);
  void setLoadGrace(net::ConnectionId id, bool on);
  void clientLoadGrace(bool on);
  void closeUnready();
  bool openClient(std::string& error);
  bool retryJoin(net::NetError error);

  TransportFactory factory_;
  net::FaultSettings faults_;
  std::unique_ptr<net::Transport> transport_;
  std::unique_ptr<net::Session> session_;
  Mode mode_ = Mode::Offline;
  std::map<std::uint32_t, Ref<NetworkIdentity>> spawned_;
  std::map<std::uint32_t, Peer> peers_;  // server: by connection (host's own is kHostConnection)
  std::uint32_t nextNetId_ = 1;
  bool polling_ = false;            // inside the session's poll: it must not be destroyed
  bool unloading_ = false;          // scene objects going with their scene: no destroy messages
  std::string expectedScene_;       // client: the scene the server asked for, until it loads
  // Client: what the server sent after its scene change, kept until that scene has loaded here (a
  // call may name one of its objects); what came before is read at once, in the scene it was
  // meant for.
  struct HeldMessage {
    std::uint8_t type;
    std::vector<std::uint8_t> bytes;
  };
  bool holdUntilLoaded_ = false;
  std::vector<HeldMessage> held_;
  std::string serverScene_;         // server: the scene clients are told to be in (loaded or loading)
  // Client: the server connection has the long silence limit, from a scene change until this
  // peer has loaded and heard from the server since (a server busy loading says nothing).
  bool loadGrace_ = false;
  bool graceLoaded_ = false;        // this peer's load is done; the next server message ends it
  std::uint64_t graceSinceMs_ = 0;  // steady clock: the change, then the load; a bound on the grace
  Ref<NetworkManager> manager_;
  net::RefusalLog refusals_;
  std::uint32_t readyLimitMs_ = 0;  // 0: the loading grace and 5 s
  std::uint64_t nextReadyCheckMs_ = 0;  // steady clock: no connection can be late before it
  // Client: where the join goes, and how it is faring. A join that fails before this peer has
  // its player object is tried again (kJoinRetries) before the manager hears of the loss.
  net::Endpoint joinServer_, joinLocal_;
  int joinTries_ = 0;
  bool joined_ = false;
  bool retryJoin_ = false;
  std::uint32_t commandSender_ = NetworkIdentity::kNoOwner;  // set while a remote command runs
  double nextSendAt_ = 0;  // world's unscaled clock: the next send tick
  // The poses due at a send tick, kept from tick to tick so that sending allocates nothing.
  struct DuePose {
    std::uint32_t netId = 0, except = 0;  // except: the connection that sent it (its owner)
    std::size_t offset = 0, length = 0;   // within poses_
  };
  net::ByteWriter poses_{net::kMaxPacketBytes};
  std::vector<DuePose> due_;
  std::size_t dueCount_ = 0;
  net::ByteWriter message_{net::kUnreliableBatchBytes};
  // Components with sync vars written since the last tick. The pointer is only compared until
  // the spawned object at that index is found to be it: the component may be gone by then.
  struct ChangedSyncVars {
    std::uint32_t netId = 0;
    int netIndex = -1;
    NetworkBehaviour* behaviour = nullptr;
  };
  std::vector<ChangedSyncVars> changedSyncVars_;
  // The spawned objects with a pose to replicate, by net id: a send tick looks at these alone.
  struct PoseSource {
    std::uint32_t netId = 0;
    Ref<NetworkTransform> transform;
  };
  std::vector<PoseSource> poseSources_;
  std::vector<PoseSource>::iterator poseSourceAt(std::uint32_t netId);  // first at or after netId
  void addPoseSource(NetworkIdentity& id);
  void removePoseSource(std::uint32_t netId);
};

}  // namespace rf
