// Spins a weapon model on display: 10 degrees about its up axis every 0.05 s while active.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class RotarArma : public Component {
public:
  static constexpr const char* kTypeName = "RotarArma";
  static void describe(TypeBuilder<RotarArma>&) {}

  void Start() override;
  void OnEnable() override;

private:
  Routine Rotar();
};

}  // namespace rf
