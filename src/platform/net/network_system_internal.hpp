// Shared by the files of NetworkSystem (spawning, dispatch, scenes); not for game code.
#pragma once

#include "platform/core/world.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace rf::netsys {

constexpr auto u8(NetMessage m) { return static_cast<std::uint8_t>(m); }
constexpr std::uint32_t kNoOwner = NetworkIdentity::kNoOwner;

inline std::string templateNameOf(const NetworkIdentity& id) {
  if (!id.assetId.empty()) return id.assetId;
  std::string n = id.gameObject().name();
  const std::string suffix = "(Clone)";
  while (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
    n.erase(n.size() - suffix.size());
  return n;
}

// Names from the network become file names (scenes, templates): nothing that could leave the
// assets folder.
inline bool safeAssetName(const std::string& n) {
  if (n.empty() || n.size() > 128 || n.find("..") != std::string::npos) return false;
  return std::all_of(n.begin(), n.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-' || c == ' ' || c == '.' || c >= 0x80;
  });
}

}  // namespace rf::netsys

namespace rf {

template <class F>
void NetworkSystem::guarded(const char* where, F&& f) {
  // Game code runs inside these (hooks, commands, client calls, callbacks); what it throws is
  // reported like any callback's, and the network goes on.
  try {
    f();
  } catch (...) {
    world().reportException(where, std::current_exception());
  }
}

}  // namespace rf
