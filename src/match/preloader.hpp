// The start-up scene's one behaviour: go to the menu the moment it exists.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class preloader : public Component {
public:
  static constexpr const char* kTypeName = "preloader";
  void Awake() override;
};

}  // namespace rf
