// A zombie's head, body and legs, each one of its template's variants, chosen when it wakes. The
// choice is cosmetic, so each device makes its own and nothing is sent.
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
