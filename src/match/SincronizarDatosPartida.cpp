#include "match/SincronizarDatosPartida.hpp"

#include "match/ControladorPartidaGlobal.hpp"
#include "platform/core/world.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"
#include "weapons/PoolManager.hpp"

namespace rf {

void SincronizarDatosPartida::describe(TypeBuilder<SincronizarDatosPartida>& b) {
  b.inherit<NetworkBehaviour>();
  NetTable(b)
      .command("CmdEnviarModoJuegoAClientes", &SincronizarDatosPartida::CmdEnviarModoJuegoAClientes)
      .clientCall("RpcEnviarModoJuegoAClientes", &SincronizarDatosPartida::RpcEnviarModoJuegoAClientes);
}

void SincronizarDatosPartida::Awake() { partidaGlobal = world().findObjectOfType<ControladorPartidaGlobal>(true); }

void SincronizarDatosPartida::EnviarModoJuegoClientes() {
  if (!partidaGlobal) return;
  command(&SincronizarDatosPartida::CmdEnviarModoJuegoAClientes, static_cast<std::int32_t>(partidaGlobal->modoJuego));
}

void SincronizarDatosPartida::CmdEnviarModoJuegoAClientes(std::int32_t modo) {
  // Only the host decides the mode: the command is taken from the host's own player object
  // alone, so a client cannot set everyone's mode through its own.
  const NetworkIdentity* id = identity();
  if (!id || id->ownerConnection() != NetworkSystem::kHostConnection) {
    world().log().warning("mode from a client's player object ignored");
    return;
  }
  clientCall(&SincronizarDatosPartida::RpcEnviarModoJuegoAClientes, modo);
}

void SincronizarDatosPartida::RpcEnviarModoJuegoAClientes(std::int32_t modo) {
  world().log().info("RpcRecivido");
  if (!isServer()) {
    if (!ControladorPartidaGlobal::esModoValido(modo)) {
      world().log().warning("mode " + std::to_string(modo) + " from the server is no game mode; kept ours");
    } else if (partidaGlobal) {
      partidaGlobal->modoJuego = static_cast<modosJuego>(modo);
      world().log().info("recivi modo juego desde servidor:  -" + std::to_string(modo));
    }
  }
  // Every peer, the host too, builds its pool here, two seconds before the map loads.
  if (PoolManager* pool = PoolManager::De(world())) pool->InitPoolManager();
}

}  // namespace rf
