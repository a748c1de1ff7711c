// Hooks the owner's player object to the minimap, and takes away the owner's own marker.
#pragma once

#include "platform/net/network_behaviour.hpp"

namespace rf {

class Radar : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "Radar";
  static void describe(TypeBuilder<Radar>& b) { b.inherit<NetworkBehaviour>(); }

  void Start() override;
};

}  // namespace rf
