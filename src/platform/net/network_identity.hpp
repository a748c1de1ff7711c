// Marks a game object as networked: its network id, its owner, and what this peer may do with it.
#pragma once

#include "platform/core/component.hpp"
#include "platform/net/transport.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace rf {

class NetworkBehaviour;
class NetworkSystem;

class NetworkIdentity : public Component {
public:
  static constexpr const char* kTypeName = "NetworkIdentity";
  // The game's "no player": never given to an object.
  static constexpr std::uint32_t kReservedNetId = 9999;
  // Owner of objects no client owns.
  static constexpr std::uint32_t kNoOwner = 0xffffffffu;

  // Set in data: the same number on the copy of a scene object on every peer (0: not a scene
  // object), and the template a spawned copy is made from (empty: the object's name without
  // "(Clone)").
  std::uint32_t sceneId = 0;
  std::string assetId;

  static void describe(TypeBuilder<NetworkIdentity>& b) {
    b.field("sceneId", &NetworkIdentity::sceneId).field("assetId", &NetworkIdentity::assetId);
  }

  // 0 until spawned; then small, sequential from 1, the same on every peer.
  std::uint32_t netId() const { return netId_; }
  // The owning connection as the server numbers it (0 = the host's own client), or kNoOwner.
  std::uint32_t ownerConnection() const { return owner_; }
  bool isServer() const { return isServer_; }
  bool isClient() const { return isClient_; }
  bool isLocalPlayer() const { return isLocalPlayer_; }
  bool isOwned() const { return isOwned_; }
  bool hasAuthority() const { return isOwned_ || (isServer_ && owner_ == kNoOwner); }
  bool isPlayer() const { return isPlayer_; }

  // Server only: give the object to a client's connection, or take it back.
  bool assignClientAuthority(std::uint32_t connection);
  void removeClientAuthority();

  void OnDestroy() override;

private:
  friend class NetworkSystem;
  std::uint32_t netId_ = 0;
  std::uint32_t owner_ = kNoOwner;
  bool isServer_ = false;
  bool isClient_ = false;
  bool isLocalPlayer_ = false;
  bool isOwned_ = false;
  bool isPlayer_ = false;
  NetworkSystem* system_ = nullptr;  // set while spawned
  std::vector<Ref<NetworkBehaviour>> behaviours_;  // by message index, as the data has them
  bool indexed_ = false;                           // behaviours_ taken from the data
};

}  // namespace rf
