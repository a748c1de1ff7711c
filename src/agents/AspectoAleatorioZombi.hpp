// Shows one random head, body and leg variant per zombie and hides the rest. Cosmetic only: the
// pick comes from this world's random source and never goes over the network.
#pragma once

#include "platform/core/component.hpp"

#include <vector>

namespace rf {

class AspectoAleatorioZombi : public Component {
public:
  static constexpr const char* kTypeName = "AspectoAleatorioZombi";
  static void describe(TypeBuilder<AspectoAleatorioZombi>& b);

  void Awake() override;

  std::vector<Ref<GameObject>> tiposCabezas, tiposCuerpos, tiposPiernas;
};

}  // namespace rf
