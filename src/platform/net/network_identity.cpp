// Networked object identity; see network_identity.hpp.
#include "platform/net/network_identity.hpp"

#include "platform/net/network_behaviour.hpp"
#include "platform/net/network_system.hpp"

namespace rf {

// Forwards ownership changes and destruction to the network system, which is set only while the
// object is spawned; without it, assigning authority returns false and the others do nothing.
bool NetworkIdentity::assignClientAuthority(std::uint32_t connection) {
  return system_ && system_->setOwner(*this, connection);
}

void NetworkIdentity::removeClientAuthority() {
  if (system_) system_->setOwner(*this, kNoOwner);
}

void NetworkIdentity::OnDestroy() {
  if (system_) system_->identityDestroyed(*this);
}

}  // namespace rf
