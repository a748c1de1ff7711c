// Networked component base; see network_behaviour.hpp.
#include "platform/net/network_behaviour.hpp"

#include "platform/core/world.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"

namespace rf {

NetworkIdentity* NetworkBehaviour::identity() const {
  NetworkIdentity* id = spawnedIn_.get();
  return id ? id : findIdentity();
}

void NetworkBehaviour::setSpawnedIn(NetworkIdentity* id, bool server) {
  spawnedIn_ = id;
  side_ = !id ? Side::Unknown : server ? Side::Server : Side::Elsewhere;
}

NetworkIdentity* NetworkBehaviour::findIdentity() const {
  return gameObject().getComponentInParent<NetworkIdentity>();
}

bool NetworkBehaviour::identityIsServer() const {
  auto* id = findIdentity();
  return id && id->isServer();
}
bool NetworkBehaviour::isClient() const {
  auto* id = identity();
  return id && id->isClient();
}
bool NetworkBehaviour::isLocalPlayer() const {
  auto* id = identity();
  return id && id->isLocalPlayer();
}
bool NetworkBehaviour::isOwned() const {
  auto* id = identity();
  return id && id->isOwned();
}
bool NetworkBehaviour::hasAuthority() const {
  auto* id = identity();
  return id && id->hasAuthority();
}
std::uint32_t NetworkBehaviour::netId() const {
  auto* id = identity();
  return id ? id->netId() : 0;
}

void NetworkBehaviour::refuseCommand(const std::string& kind, const std::string& line) const {
  if (NetworkSystem* sys = system()) sys->refuseCommand(kind, line);
  else world().log().info(line);
}

NetworkSystem* NetworkBehaviour::system() const { return world().findService<NetworkSystem>(); }

int NetworkBehaviour::messageIndex(bool command, const net::MemberKey& key) const {
  const net::NetClassTable* t = table();
  const int index = t ? net::NetClassTable::find(command ? t->commands : t->clientCalls, key) : -1;
  if (index < 0)
    throw std::logic_error(std::string(command ? "command" : "client call") + " not declared in the message table of " +
                           type().name);
  return index;
}

int NetworkBehaviour::syncVarIndex(const net::MemberKey& key) const {
  const net::NetClassTable* t = table();
  const int index = t ? t->findSyncVar(key) : -1;
  // Written but never declared would replicate as nothing at all.
  if (index < 0)
    throw std::logic_error("synchronised variable not declared in the message table of " + type().name);
  return index;
}

void NetworkBehaviour::dispatchCommand(int index, const Encoder& encode, FunctionRef<void()> runHere) {
  NetworkSystem* sys = system();
  // On the server a command runs at once, whoever owns the object.
  if (sys && sys->isServer()) {
    runHere();
    return;
  }
  if (!sys) {
    world().log().info("command on " + gameObject().name() + " dropped: no network");
    return;
  }
  sys->sendCommand(*this, index, encode);
}

void NetworkBehaviour::dispatchClientCall(int index, const Encoder& encode, FunctionRef<void()> runHere) {
  NetworkSystem* sys = system();
  if (!sys || !sys->isServer()) {
    world().log().info("client call on " + gameObject().name() + " dropped: only a server sends them");
    return;
  }
  // Queued before the host's own client runs it, so a call made inside that run reaches the
  // remote clients after this one, as it ran here.
  sys->sendClientCall(*this, index, encode);
  if (sys->mode() == NetworkSystem::Mode::Host) runHere();
}

void NetworkBehaviour::syncVarWritten(int index) {
  NetworkSystem* sys = system();
  if (!sys || !sys->isServer()) return;
  const net::NetClassTable* t = table();
  // On the server the hook runs at write time, in write order.
  t->syncVars[index].rehook(*this);
  NetworkIdentity* id = identity();
  if (!id || id->netId() == 0) return;
  if (dirty_ == 0) sys->syncVarsChanged(*this, id->netId());
  dirty_ |= 1u << index;
}

}  // namespace rf
