// The game's LAN discovery: a host's broadcast reaches the match manager's found-match list with
// the host's dotted IPv4 address. One per world, kept across scene loads.
#pragma once

#include "platform/core/per_world.hpp"
#include "platform/net/network_discovery.hpp"

namespace rf {

class AdministradorRed;

class NetworkDiscoveryBroadcast : public NetworkDiscovery {
public:
  static constexpr const char* kTypeName = "NetworkDiscoveryBroadcast";
  static void describe(TypeBuilder<NetworkDiscoveryBroadcast>& b) { b.inherit<NetworkDiscovery>(); }

  static inline PerWorld<Ref<NetworkDiscoveryBroadcast>> Instance;

  void Awake() override;
  void Start() override;
  void OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) override;

  Ref<AdministradorRed> administradorRed;
};

}  // namespace rf
