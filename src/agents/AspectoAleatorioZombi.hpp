// Gives a zombie a random look when it wakes: of the head, body and leg objects listed, one of
// each stays active and the rest are switched off. The draw is local, not networked.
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
