// How long a transport waits before it gives up on a peer.
#pragma once

#include "platform/net/fault_simulator.hpp"
#include "platform/net/protocol.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace rf::net {

// What the limits are measured on: real time, since they are about peers that stall for real.
inline std::uint64_t steadyMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A connection attempt nobody answers fails after this long.
inline constexpr std::uint32_t kConnectTimeoutMs = 5000;
// A LAN peer that stays silent this long is gone (the contract promises "within 2 s").
inline constexpr std::uint32_t kSilenceTimeoutMs = 1500;

// While a scene change is under way a peer may be busy loading (a big map's navigation build
// holds its frame for seconds), so the connections involved get this much longer.
inline constexpr std::uint32_t kLoadGraceMs = 15000;

// The silence limit under simulated faults: a slow, lossy link must not look dead, so the limit
// grows with the delay added and with the chance that several tries in a row are lost.
inline std::uint32_t silenceTimeoutMs(const FaultSettings& f) {
  if (!f.active()) return kSilenceTimeoutMs;
  // A try is a packet and its acknowledgement, each lost on its own; the limit must cover enough
  // tries in a row that a live peer almost never loses them all (at 40 % loss a join sends many
  // reliable packets, and one of them timing out drops the connection).
  const double delivered = std::max(0.05, 1.0 - f.lossPercent / 100.0);
  const double perTry = delivered * delivered;
  const double ms = (kSilenceTimeoutMs + 4.0 * f.worstDelayMs()) / (perTry * perTry);
  return static_cast<std::uint32_t>(std::min(ms, 60000.0));
}

// The handshake limit (see kHandshakeTimeoutMs), stretched like the silence limit on a bad link.
inline std::uint32_t handshakeTimeoutMs(const FaultSettings& f) {
  return f.active() ? std::max(kHandshakeTimeoutMs, silenceTimeoutMs(f)) : kHandshakeTimeoutMs;
}

// A client whose join fails before it has its player object tries this many times more.
inline constexpr int kJoinRetries = 3;

inline std::uint32_t silenceTimeoutMs(const FaultSettings& f, bool loadGrace) {
  const std::uint32_t normal = silenceTimeoutMs(f);
  return loadGrace ? std::max(normal, kLoadGraceMs) : normal;
}

}  // namespace rf::net
