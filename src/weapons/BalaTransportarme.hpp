// The phantom missile: a missile that passes through everything and ends only with its lifetime.
// Leaving play frees the local player's phantom weapon for the next shot.
#pragma once

#include "weapons/ObjetoLanzado.hpp"

namespace rf {

class AdministradorRed;

class BalaTransportarme : public ObjetoLanzado {
public:
  static constexpr const char* kTypeName = "BalaTransportarme";
  static void describe(TypeBuilder<BalaTransportarme>& b);

  void Awake() override;
  void OnDisable() override;

  Ref<AdministradorRed> administradorRed;

protected:
  bool cuenta(const Collision&) const override { return false; }
};

}  // namespace rf
