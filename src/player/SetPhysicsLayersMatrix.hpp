// Switches off collisions between objects that are both on layer 2, the layer the local player
// object is moved onto, when the game starts.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class SetPhysicsLayersMatrix : public Component {
public:
  static constexpr const char* kTypeName = "SetPhysicsLayersMatrix";
  void Awake() override;
};

}  // namespace rf
