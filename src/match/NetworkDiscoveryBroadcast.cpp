/*
 * Turns the sender text of a LAN broadcast into an IPv4 address and passes it with the data to the
 * AdministradorRed looked up in Awake, while Start leaves one component per world.
 */
#include "match/NetworkDiscoveryBroadcast.hpp"

#include "match/AdministradorRed.hpp"
#include "match/reglasEstadisticas.hpp"
#include "platform/core/world.hpp"

namespace rf {

void NetworkDiscoveryBroadcast::Awake() { administradorRed = world().findObjectOfType<AdministradorRed>(true); }

void NetworkDiscoveryBroadcast::Start() {
  Ref<NetworkDiscoveryBroadcast>& instancia = Instance(world());
  if (!instancia) {
    instancia = this;
    world().dontDestroyOnLoad(gameObject());
  } else if (instancia.get() != this) {
    // A later copy takes its whole object with it, and `Instance` stays on the first.
    world().destroy(&gameObject());
  }
}

void NetworkDiscoveryBroadcast::OnReceivedBroadcast(const std::string& fromAddress, const std::string& data) {
  // The base handler gets every broadcast, even one dropped below.
  NetworkDiscovery::OnReceivedBroadcast(fromAddress, data);
  const std::optional<std::string> ip = IpDesdeRemitente(fromAddress);
  if (!ip) {
    world().log().info("discovery: broadcast from '" + TextoMostrable(fromAddress) + "' ignored (not an IPv4 host)");
    return;
  }
  if (AdministradorRed* red = administradorRed.get()) red->OnReceivedBroadcast(*ip, data);
}

}  // namespace rf
