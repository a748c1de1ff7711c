// LAN discovery component; see network_discovery.hpp.
#include "platform/net/network_discovery.hpp"

#include "platform/core/world.hpp"
#include "platform/net/net_address.hpp"

namespace rf {

// Rebuilt from the public fields for each start, so a field changed while discovery runs has no
// effect until the next start.
net::DiscoverySettings NetworkDiscovery::settings() const {
  net::DiscoverySettings s;
  // Checked before the cast, which would wrap: 70000 would become port 4464. Anything outside 0 to
  // 65535 becomes 0.
  s.port = static_cast<std::uint16_t>(broadcastPort < 0 || broadcastPort > 65535 ? 0 : broadcastPort);
  s.key = broadcastKey;
  s.version = static_cast<std::uint32_t>(broadcastVersion);
  s.intervalSeconds = broadcastInterval;
  s.text = broadcastData;
  return s;
}

bool NetworkDiscovery::startAsServer() {
  std::string error;
  if (!discovery_.startServer(settings(), net::deviceIpv4(world().setting("ip")), error)) {
    world().log().error("discovery cannot broadcast: " + error);
    return false;
  }
  return true;
}

bool NetworkDiscovery::startAsClient() {
  std::string error;
  if (!discovery_.startClient(settings(), error)) {
    world().log().error("discovery cannot listen: " + error);
    return false;
  }
  return true;
}

void NetworkDiscovery::OnReceivedBroadcast(const std::string&, const std::string&) {}

void NetworkDiscovery::Update() {
  // Reports arrive inside this call and go to the virtual OnReceivedBroadcast, so a subclass's
  // override runs during Update. Unscaled time keeps the interval in real seconds.
  discovery_.poll(world().time().unscaledTime, [this](const net::DiscoveryReport& r) {
    OnReceivedBroadcast(r.address, r.text);
  });
}

}  // namespace rf
