// The helicopter's missiles: while its pilot holds "Disparar" one leaves every 10 s, dropped
// ahead of and below the helicopter on every peer; the helicopter canvas's ring fills during
// the wait.
#pragma once

#include "platform/core/field_codec.hpp"
#include "platform/core/routine.hpp"
#include "platform/math/math.hpp"
#include "platform/net/network_behaviour.hpp"

#include <cstdint>

namespace rf {

class Helicoptero;
class Image;

class LanzaMisilHelicoptero : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "LanzaMisilHelicoptero";
  static void describe(TypeBuilder<LanzaMisilHelicoptero>& b);

  static constexpr float kEspera = 10;  // seconds between missiles

  void Start() override;
  void Update() override;

  void CmdLanzarMisil(std::uint32_t netIdEmisor, Vec3 pos);
  void RpcLanzarMisil(std::uint32_t netIdEmisor, Vec3 pos);

  bool puedeLanzarMisil = true;
  Ref<GameObject> ProgresoRadial;
  Ref<Image> ValorProgresorRadial;
  Template Misil;

private:
  Routine Espera();
  Ref<Helicoptero> helicoptero_;
  double ultimoEnServidor_ = -1e9;  // real time of the last missile the server let through
};

}  // namespace rf
