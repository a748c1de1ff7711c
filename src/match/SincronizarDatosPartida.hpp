// Carries the host's game mode to every client just before the map loads; on the player object.
#pragma once

#include "platform/net/network_behaviour.hpp"

#include <cstdint>

namespace rf {

class ControladorPartidaGlobal;

class SincronizarDatosPartida : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "SincronizarDatosPartida";
  static void describe(TypeBuilder<SincronizarDatosPartida>& b);

  void Awake() override;
  // The countdown calls it on the host's own player object.
  void EnviarModoJuegoClientes();

  void CmdEnviarModoJuegoAClientes(std::int32_t modo);
  void RpcEnviarModoJuegoAClientes(std::int32_t modo);

  Ref<ControladorPartidaGlobal> partidaGlobal;
};

}  // namespace rf
