// A grenade lying on the ground, tagged "granada", picked up by walking over it. Its collider
// wakes a moment after it appears, so a dying player does not take back its own drop at once.
#pragma once

#include "platform/core/component.hpp"

#include <cstdint>

namespace rf {

class EquiparGranada : public Component {
public:
  static constexpr const char* kTypeName = "EquiparGranada";
  static void describe(TypeBuilder<EquiparGranada>& b);

  void OnEnable() override;
  void OnDisable() override;

  // Shared with dropped grenades: those on a map are below 1000, a player's are its network id
  // x 1000 and up.
  std::int32_t id = 0;

private:
  void ActivarColision();
  void colision(bool activa);
};

}  // namespace rf
