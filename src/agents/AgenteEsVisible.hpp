// On each renderer object of an agent: tells the agent whether some camera draws it, so that an
// agent nobody sees does not turn its health bar.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class Agente;

class AgenteEsVisible : public Component {
public:
  static constexpr const char* kTypeName = "AgenteEsVisible";
  static void describe(TypeBuilder<AgenteEsVisible>&) {}

  void Awake() override;
  void OnBecameVisible() override;
  void OnBecameInvisible() override;

  Ref<Agente> agente;
};

}  // namespace rf
