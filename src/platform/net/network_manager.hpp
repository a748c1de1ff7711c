// The component that runs a match's networking: address and port, host/client/server start and
// stop, online and offline scenes, one player object per connection, server-driven scene
// change, and the callbacks a game's manager overrides.
#pragma once

#include "platform/core/component.hpp"
#include "platform/net/protocol.hpp"

#include <cstdint>
#include <string>

namespace rf {

class NetworkSystem;

// A client connection as the server sees it; 0 is the host's own client.
struct NetworkConnection {
  std::uint32_t connectionId = 0;
};

class NetworkManager : public Component {
public:
  static constexpr const char* kTypeName = "NetworkManager";

  std::string networkAddress = "127.0.0.1";  // the server's address; a host also binds it
  int networkPort = 7777;
  std::string onlineScene = "salaEspera";    // loaded once hosting or connected
  std::string offlineScene = "menu";         // loaded when stopped
  Template playerPrefab;                     // one copy per connection, owned by it
  int maxConnections = 8;                    // remote clients a server accepts
  bool keepAcrossScenes = true;              // the first manager of a world survives scene loads

  static void describe(TypeBuilder<NetworkManager>& b) {
    b.field("networkAddress", &NetworkManager::networkAddress)
        .field("networkPort", &NetworkManager::networkPort)
        .field("onlineScene", &NetworkManager::onlineScene)
        .field("offlineScene", &NetworkManager::offlineScene)
        .field("playerPrefab", &NetworkManager::playerPrefab)
        .field("maxConnections", &NetworkManager::maxConnections)
        .field("keepAcrossScenes", &NetworkManager::keepAcrossScenes);
  }

  void Awake() override;
  void OnDestroy() override;

  // Each returns false (and logs why) when it cannot start.
  bool startHost();    // server plus this device's own client (connection 0)
  bool startServer();  // server alone
  bool startClient();
  // Stopping loads the offline scene. Stopping the host also stops its client; stopping a host
  // that isn't one (a client) does nothing.
  void stopHost();
  void stopServer();
  void stopClient();
  // Server: every peer loads `scene`; player objects go along.
  void serverChangeScene(const std::string& scene);
  // Server: close a client's connection. A client passing its own id closes itself.
  void closeConnection(std::uint32_t connectionId);

  bool isServerActive() const;
  bool isClientActive() const;
  NetworkSystem& system() const;

  // Callbacks, base behaviour first where it has any.
  virtual void OnStartServer() {}
  virtual void OnStartHost() {}
  virtual void OnStartClient() {}
  // Server: a client finished connecting (also the host's own, with id 0).
  virtual void OnServerConnect(NetworkConnection) {}
  virtual void OnServerDisconnect(NetworkConnection) {}
  // Client: the connection is up (the online scene follows from the server).
  virtual void OnClientConnect() {}
  // Client: the connection is gone; `error` is None for an ordinary close. The base stops the
  // client (and so loads the offline scene).
  virtual void OnClientDisconnect(net::NetError error);
  // Server: makes a connection's player object (instantiate playerPrefab, keep across scene
  // loads, spawn it owned by the connection). Called once the connection is ready.
  virtual void OnServerAddPlayer(NetworkConnection conn);

  // Used by the networking layer.
  void serverAddPlayer(std::uint32_t connectionId) { OnServerAddPlayer(NetworkConnection{connectionId}); }

private:
  bool startServerPart(bool withClient);
};

}  // namespace rf
