#include "match/SincronizarDatosPartida.hpp"

#include "match/ControladorPartidaGlobal.hpp"
#include "platform/core/world.hpp"

namespace rf {

void SincronizarDatosPartida::Awake() { partidaGlobal = world().findObjectOfType<ControladorPartidaGlobal>(true); }

void SincronizarDatosPartida::EnviarModoJuegoClientes() {
  if (!partidaGlobal) return;
  CmdEnviarModoJuegoAClientes(static_cast<int>(partidaGlobal->modoJuego));
}

void SincronizarDatosPartida::CmdEnviarModoJuegoAClientes(int modo) { RpcEnviarModoJuegoAClientes(modo); }

void SincronizarDatosPartida::RpcEnviarModoJuegoAClientes(int modo) {
  world().log().info("RpcRecivido");
  iniciarPool();
  (void)modo;
}

}  // namespace rf
