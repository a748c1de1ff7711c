// Shows every player's look direction to the other peers: the owner sends its camera's angles
// ten times a second; the others blend their copy's camera towards them and turn its body to
// the camera's heading.
#pragma once

#include "platform/math/math.hpp"
#include "platform/net/network_behaviour.hpp"

namespace rf {

class SincronizarGiro : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "SincronizarGiro";
  static void describe(TypeBuilder<SincronizarGiro>& b);

  static constexpr float kIntervaloEnvio = 0.1f;  // seconds between two sends

  void Start() override;
  void LateUpdate() override;

  void CmdRotar(Vec3 rotCamara);
  void RpcRotar(Vec3 rotCamara);

  // The view as this peer shows it, degrees: pitch in [-180, 180) from the camera, yaw in
  // [0, 360) from the body (from the camera for the local player, whose body is hidden).
  Vec2 vista() const;

  Vec3 rotacionCamara{0, 0, 0};  // Euler angles of the owner's camera, degrees
  Ref<GameObject> camaraJugador;  // "root/camara"
  float suavisado = 15;           // blend rate per second
  Ref<GameObject> Cuerpo;         // "cuerpo"

private:
  Routine Enviar();
  void buscar();
};

}  // namespace rf
