// The jetpack's exhaust and sound as the other peers see and hear them: the owner reports each
// change of its jetpack state, every other copy of the player shows the smoke and plays the sound.
#pragma once

#include "platform/net/network_behaviour.hpp"

namespace rf {

class AudioSource;
class ControladorJugador;

class PropulsorJugador : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "PropulsorJugador";
  static void describe(TypeBuilder<PropulsorJugador>& b);

  void Awake() override;
  void Start() override;

  // Called by the movement every frame; acts only on a change.
  void CambiarEstadoPropulsor(bool activar);

  Ref<AudioSource> AudioSourceVolar;     // child "volar"
  Ref<GameObject> efectoPropulsorHumo;   // child "efectoPropulsorHumo"
  Ref<ControladorJugador> controladorJugador;
  bool estaVolando = false;

private:
  void CmdCambiarEstadoPropulsor(bool activar);
  void RpcCambiarEstadoPropulsor(bool activar);
};

}  // namespace rf
