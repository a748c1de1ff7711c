// Carries the host's game mode to every client just before the map loads; on the player object.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class ControladorPartidaGlobal;

class SincronizarDatosPartida : public Component {
public:
  static constexpr const char* kTypeName = "SincronizarDatosPartida";

  void Awake() override;
  // The countdown calls it on the host's own player object.
  void EnviarModoJuegoClientes();

  Ref<ControladorPartidaGlobal> partidaGlobal;

private:
  void CmdEnviarModoJuegoAClientes(int modo);
  void RpcEnviarModoJuegoAClientes(int modo);
  // The object pool is built on this message, once the pool exists.
  void iniciarPool() {}
};

}  // namespace rf
