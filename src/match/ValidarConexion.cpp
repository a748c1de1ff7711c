#include "match/ValidarConexion.hpp"

#include "platform/core/world.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_manager.hpp"
#include "platform/net/network_system.hpp"

namespace rf {

void ValidarConexion::Start() {
  // The owning client alone decides; on the host its own player always starts in the room.
  if (!isLocalPlayer() || isServer()) return;
  if (world().activeSceneName() == "salaEspera") return;
  if (NetworkManager* manager = world().service<NetworkSystem>().manager())
    manager->closeConnection(identity()->ownerConnection());
}

}  // namespace rf
