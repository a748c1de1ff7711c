// Per-connection refusals; see refusal_log.hpp.
#include "platform/net/refusal_log.hpp"

namespace rf::net {

bool RefusalLog::refuse(std::uint32_t connection, const std::string& kind, const std::string& line,
                        std::uint64_t nowMs) {
  Peer& peer = peers_[connection];
  if (peer.inWindow == 0 || nowMs - peer.windowStartMs >= 1000) {
    summarise(connection, peer);
    peer.windowStartMs = nowMs;
    peer.inWindow = 0;
  }
  ++peer.inWindow;
  Kind& k = peer.kinds[kind];
  if (!k.logged) {
    k.logged = true;
    log_(line);
  } else {
    ++k.held;
  }
  return peer.inWindow <= kMaxPerSecond;
}

void RefusalLog::tick(std::uint64_t nowMs) {
  for (auto& [connection, peer] : peers_)
    if (peer.inWindow > 0 && nowMs - peer.windowStartMs >= 1000) {
      summarise(connection, peer);
      peer.inWindow = 0;
    }
}

void RefusalLog::forget(std::uint32_t connection) {
  auto it = peers_.find(connection);
  if (it == peers_.end()) return;
  summarise(connection, it->second);
  peers_.erase(it);
}

void RefusalLog::summarise(std::uint32_t connection, Peer& peer) {
  for (auto& [kind, k] : peer.kinds) {
    if (k.held == 0) continue;
    log_("connection " + std::to_string(connection) + ": " + std::to_string(k.held) + " more refused (" + kind +
         ") in the last second");
    k.held = 0;
  }
}

}  // namespace rf::net
