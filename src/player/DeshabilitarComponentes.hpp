// Splits a player object per peer: only the owner's copy reads input, moves the camera and
// shows the first-person view; other copies show the body. It also takes costly components
// away at the lowest quality level, and keeps the player object alive from the waiting room
// through the match.
#pragma once

#include "platform/net/network_behaviour.hpp"
#include "player/ComponenteReferido.hpp"

#include <vector>

namespace rf {

class DeshabilitarComponentes : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "DeshabilitarComponentes";
  static void describe(TypeBuilder<DeshabilitarComponentes>& b);

  void Awake() override;
  void Start() override;

  std::vector<ComponenteReferido> componentesDeshabilitar;         // off on every peer but the owner's
  std::vector<ComponenteReferido> componentesGamaAltaDeshabilitar;  // also off on the owner's at quality 0
  std::vector<Ref<GameObject>> objetosDeshabilitar;                 // deactivated on every peer but the owner's
};

}  // namespace rf
