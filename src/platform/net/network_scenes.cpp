// Scene changes: every peer into the server's scene, the loading grace, readiness; see network_system.hpp.
#include "platform/net/network_system.hpp"

#include "platform/net/network_manager.hpp"
#include "platform/net/timeouts.hpp"
#include "platform/net/network_system_internal.hpp"

namespace rf {

using namespace netsys;
using net::Channel;
using net::ConnectionId;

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
    peer.sceneSentMs = net::steadyMs();
    nextReadyCheckMs_ = 0;
    // Until it is ready, this side may stall loading too: neither end must take that for a loss.
    if (peer.everReady) setLoadGrace(conn, true);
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
    holdUntilLoaded_ = false;
    readHeld();
  }
}

void NetworkSystem::readHeld() {
  std::vector<HeldMessage> held = std::move(held_);
  held_.clear();
  for (std::size_t i = 0; i < held.size(); ++i) {
    // Another scene change among them: the rest wait for that one.
    if (holdUntilLoaded_) {
      held_.insert(held_.end(), std::make_move_iterator(held.begin() + static_cast<std::ptrdiff_t>(i)),
                   std::make_move_iterator(held.end()));
      return;
    }
    if (!session_ || mode_ != Mode::Client) return;
    net::ByteReader r(held[i].bytes);
    const ConnectionId server = session_->serverConnection();
    if (!dispatch(server, static_cast<NetMessage>(held[i].type), r)) {
      session_->protocolError(server, "malformed message of type " + std::to_string(held[i].type));
      return;
    }
  }
}

void NetworkSystem::peerReady(std::uint32_t connection) {
  auto it = peers_.find(connection);
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  peer.ready = true;
  peer.everReady = true;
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

}  // namespace rf
