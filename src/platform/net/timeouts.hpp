// How long a transport waits before it gives up on a peer.
#pragma once

#include "platform/net/fault_simulator.hpp"

#include <algorithm>
#include <cstdint>

namespace rf::net {

// A connection attempt nobody answers fails after this long.
inline constexpr std::uint32_t kConnectTimeoutMs = 5000;
// A LAN peer that stays silent this long is gone (the contract promises "within 2 s").
inline constexpr std::uint32_t kSilenceTimeoutMs = 1500;

// The silence limit under simulated faults: a slow, lossy link must not look dead, so the limit
// grows with the delay added and with the chance that several tries in a row are lost.
inline std::uint32_t silenceTimeoutMs(const FaultSettings& f) {
  if (!f.active()) return kSilenceTimeoutMs;
  const double delivered = std::max(0.05, 1.0 - f.lossPercent / 100.0);
  const double ms = (kSilenceTimeoutMs + 4.0 * f.worstDelayMs()) / (delivered * delivered);
  return static_cast<std::uint32_t>(std::min(ms, 60000.0));
}

}  // namespace rf::net
