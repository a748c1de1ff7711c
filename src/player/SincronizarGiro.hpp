// Shows every player's look direction to the other peers: the owner checks its camera's angles
// ten times a second and sends them when they changed; the others blend their copy's camera
// towards them and turn its body to the camera's heading. A peer that joins later gets the
// server's last look with the player object.
#pragma once

#include "platform/math/math.hpp"
#include "platform/net/network_behaviour.hpp"

namespace rf {

class SincronizarGiro : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "SincronizarGiro";
  static void describe(TypeBuilder<SincronizarGiro>& b);

  static constexpr float kIntervaloEnvio = 0.1f;  // seconds between two sends
  static constexpr float kUmbralCambio = 0.01f;   // degrees on any axis: less is no change

  void Start() override;
  void LateUpdate() override;

  void CmdRotar(Vec3 rotCamara);
  void RpcRotar(Vec3 rotCamara);

  // The view as this peer shows it, degrees: pitch in [-180, 180) from the camera, yaw in
  // [0, 360) from the body (from the camera for the local player, whose body is hidden).
  Vec2 vista() const;

  // Euler angles of the owner's camera, degrees. Sent with the spawn only (the server does not
  // mark it changed): RpcRotar carries every later change.
  Vec3 rotacionCamara{0, 0, 0};
  Ref<GameObject> camaraJugador;  // "root/camara"
  float suavisado = 15;           // blend rate per second
  Ref<GameObject> Cuerpo;         // "cuerpo"

private:
  static bool cambio(const Vec3& antes, const Vec3& ahora);
  Routine Enviar();
  void buscar();
};

}  // namespace rf
