// Registers the networking components and gives a world its network service.
#include "platform/net/net_module.hpp"

#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/net/network_discovery.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_manager.hpp"
#include "platform/net/network_system.hpp"
#include "platform/net/network_transform.hpp"

namespace rf {

void registerNetComponents(ComponentRegistry& registry) {
  registry.add<NetworkManager>().add<NetworkIdentity>().add<NetworkTransform>().add<NetworkDiscovery>();
}

void setupNet(World& world) { world.service<NetworkSystem>(); }

}  // namespace rf
