// On zombie templates: each peer picks one head, one body and one pair of legs at random and
// hides the other variants (peers may see different looks of the same zombie).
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
