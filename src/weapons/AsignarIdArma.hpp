// Numbers the weapons placed on a map: the i-th of the list gets id i, which every message about
// it uses.
#pragma once

#include "platform/core/component.hpp"

#include <vector>

namespace rf {

class AsignarIdArma : public Component {
public:
  static constexpr const char* kTypeName = "AsignarIdArma";
  static void describe(TypeBuilder<AsignarIdArma>& b);

  void Awake() override;

  std::vector<Ref<GameObject>> Armas;  // the map's weapons, in id order
};

}  // namespace rf
