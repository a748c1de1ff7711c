// On waking, keeps one object of each list (heads, bodies, legs) active and switches the others
// off, drawn from this world's random source. Only looks change, so peers may differ: nothing
// is sent over the network.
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
