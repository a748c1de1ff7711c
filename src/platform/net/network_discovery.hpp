// The LAN discovery component: broadcasts its text while running as server, and reports every
// broadcast it hears while running as client. A game's discovery extends it.
#pragma once

#include "platform/core/component.hpp"
#include "platform/net/lan_discovery.hpp"

#include <string>

namespace rf {

class NetworkDiscovery : public Component {
public:
  static constexpr const char* kTypeName = "NetworkDiscovery";

  int broadcastPort = 47777;
  std::string broadcastKey = "refriega";
  int broadcastVersion = 1;
  float broadcastInterval = 1.0f;  // seconds of real time
  std::string broadcastData;       // the text a host announces

  static void describe(TypeBuilder<NetworkDiscovery>& b) {
    b.field("broadcastPort", &NetworkDiscovery::broadcastPort)
        .field("broadcastKey", &NetworkDiscovery::broadcastKey)
        .field("broadcastVersion", &NetworkDiscovery::broadcastVersion)
        .field("broadcastInterval", &NetworkDiscovery::broadcastInterval)
        .field("broadcastData", &NetworkDiscovery::broadcastData);
  }

  // Stops whatever runs; every start does this first anyway.
  void initialize() { discovery_.stop(); }
  // Broadcasts from this device's address (--ip, or the interface look-up). False when it can't.
  bool startAsServer();
  bool startAsClient();
  // Stops as client or server.
  void stopBroadcast() { discovery_.stop(); }
  // Stops only when broadcasting; a listener goes on.
  void stopAsServer() { discovery_.stopServer(); }
  bool isServer() const { return discovery_.isServer(); }
  bool isClient() const { return discovery_.isClient(); }
  bool running() const { return isServer() || isClient(); }
  std::uint16_t listenPort() const { return discovery_.listenPort(); }

  // A broadcast was heard (while running as client): the sender's dotted IPv4 and the text.
  virtual void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data);

  void Update() override;
  void OnDestroy() override { discovery_.stop(); }

private:
  net::DiscoverySettings settings() const;
  net::LanDiscovery discovery_;
};

}  // namespace rf
