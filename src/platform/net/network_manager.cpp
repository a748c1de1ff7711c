// The match's networking component; see network_manager.hpp.
#include "platform/net/network_manager.hpp"

#include "platform/core/world.hpp"
#include "platform/net/net_address.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"

namespace rf {

// Turns the game's start, stop and scene requests into calls on the world's NetworkSystem, which
// holds the mode and the session; the component itself holds only settings. A start checks the
// port (and a client's address), has the system open, and only then runs the OnStart callbacks. A
// stop shuts the system down first and loads the offline scene after. In the other direction the
// system calls the manager that Awake registered, for instance when a connection needs its player
// object.
NetworkSystem& NetworkManager::system() const { return world().service<NetworkSystem>(); }

void NetworkManager::Awake() {
  // A later copy (the menu loaded again) leaves the first in charge.
  if (system().manager()) return;
  system().setManager(this);
  if (keepAcrossScenes) world().dontDestroyOnLoad(gameObject().transform().root().gameObject());
}

void NetworkManager::OnDestroy() {
  // Only the registered manager clears the entry, so destroying a later copy leaves the first in
  // charge.
  if (system().manager() == this) system().setManager(nullptr);
}

bool NetworkManager::isServerActive() const { return system().isServer(); }
bool NetworkManager::isClientActive() const { return system().isClient(); }

bool NetworkManager::startServerPart(bool withClient) {
  // Port 0 passes here but not in startClient, which needs an actual port to connect to.
  if (networkPort < 0 || networkPort > 65535) {
    world().log().error("cannot start the server: port " + std::to_string(networkPort) + " is not a port");
    return false;
  }
  // Bound to the configured address when it is one of ours; to every address otherwise.
  net::Endpoint at{net::isValidIpv4(networkAddress) ? networkAddress : std::string(), static_cast<std::uint16_t>(networkPort)};
  std::string error;
  // A limit below 1 is raised before the cast; a negative one would turn into a huge std::size_t.
  if (!system().startServer(at, static_cast<std::size_t>(maxConnections < 1 ? 1 : maxConnections), withClient, error)) {
    world().log().error("cannot start the server: " + error);
    return false;
  }
  OnStartServer();
  if (withClient) OnStartHost();
  if (!onlineScene.empty()) system().changeScene(onlineScene);
  // The host's own client never connects through the session, so its callback is made here; remote
  // clients get theirs from NetworkSystem::peerConnected.
  if (withClient) OnServerConnect(NetworkConnection{NetworkSystem::kHostConnection});
  return true;
}

bool NetworkManager::startHost() { return startServerPart(true); }
bool NetworkManager::startServer() { return startServerPart(false); }

bool NetworkManager::startClient() {
  if (!net::isValidIpv4(networkAddress) || networkPort <= 0 || networkPort > 65535) {
    world().log().error("cannot start the client: \"" + networkAddress + ":" + std::to_string(networkPort) +
                        "\" is not an IPv4 address and port");
    return false;
  }
  // With --ip the client sends from that address (tests, machines with several networks).
  net::Endpoint local;
  const std::string ip = world().setting("ip");
  if (net::isValidIpv4(ip)) local.host = ip;
  std::string error;
  if (!system().startClient({networkAddress, static_cast<std::uint16_t>(networkPort)}, local, error)) {
    world().log().error("cannot start the client: " + error);
    return false;
  }
  OnStartClient();
  return true;
}

void NetworkManager::stopHost() {
  if (system().mode() != NetworkSystem::Mode::Host && system().mode() != NetworkSystem::Mode::Server) return;
  system().stop();
  if (!offlineScene.empty()) world().loadScene(offlineScene);
}

void NetworkManager::stopServer() { stopHost(); }

void NetworkManager::stopClient() {
  // Read before stopping, since stop() sets the mode to Offline and the scene test below needs the
  // earlier role. After a lost server it is already Offline, and the offline scene is still
  // loaded.
  const auto mode = system().mode();
  if (mode == NetworkSystem::Mode::Host) {
    stopHost();
    return;
  }
  if (mode == NetworkSystem::Mode::Client) system().stop();
  if (mode != NetworkSystem::Mode::Server && !offlineScene.empty() && world().activeSceneName() != offlineScene)
    world().loadScene(offlineScene);
}

void NetworkManager::serverChangeScene(const std::string& scene) { system().changeScene(scene); }

void NetworkManager::closeConnection(std::uint32_t connectionId) { system().disconnect(connectionId); }

void NetworkManager::OnClientDisconnect(net::NetError) { stopClient(); }

void NetworkManager::OnServerAddPlayer(NetworkConnection conn) {
  if (!playerPrefab) return;
  GameObject* player = world().instantiate(playerPrefab);
  if (!player) return;
  world().dontDestroyOnLoad(*player);
  // True marks it as the player: spawn then records it for the connection, and peerReady does not
  // ask for another after the next scene change.
  system().spawn(*player, conn.connectionId, true);
}

}  // namespace rf
