// Refuses players who arrive in the middle of a match: a player object that starts outside the
// waiting room makes its own client leave.
#pragma once

#include "platform/net/network_behaviour.hpp"

namespace rf {

class ValidarConexion : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "ValidarConexion";
  static void describe(TypeBuilder<ValidarConexion>& b) { b.inherit<NetworkBehaviour>(); }

  void Start() override;
};

}  // namespace rf
