// Frame pacing: plain sleeps while busy, bursts of frames and sleeps on descriptors while idle.
#include "platform/app/frame_pacer.hpp"

#include <poll.h>

#include <thread>

namespace rf {

namespace {
// Behind by more than this beyond an idle burst (a stall, a long load): the missed slots are
// dropped, not run.
constexpr auto kMaxDebt = std::chrono::seconds(1);
}  // namespace

bool sleepUntilReadable(std::span<const int> fds, FramePacer::Clock::time_point until) {
  pollfd polled[8];
  nfds_t n = 0;
  for (int fd : fds)
    if (fd >= 0 && n < 8) polled[n++] = {fd, POLLIN, 0};
  const auto left = until - FramePacer::Clock::now();
  if (left <= FramePacer::Clock::duration::zero()) return false;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  return ::ppoll(polled, n, &timeout, nullptr) > 0;
}

void FramePacer::wait(Clock::time_point frameStart, Clock::duration frameLength, bool idle,
                      std::span<const int> watched) {
  wait(frameStart, frameLength, idle, watched, [] {});
}

void FramePacer::wait(Clock::time_point frameStart, Clock::duration frameLength, bool idle,
                      std::span<const int> watched, FunctionRef<void()> arrived) {
  if (!idle) {
    idle_ = inBurst_ = false;
    const auto next = frameStart + frameLength;
    for (int i = 0; i < kMaxArrivals && !watched.empty() && Clock::now() < next; ++i) {
      if (!sleepUntilReadable(watched, next)) break;
      arrived();
    }
    if (Clock::now() < next) std::this_thread::sleep_until(next);
    return;
  }
  if (!idle_) slot_ = frameStart;
  idle_ = true;
  slot_ += frameLength;
  inBurst_ = true;
  const auto now = Clock::now();
  if (now - slot_ > kMaxDebt + idleBurst_ * frameLength) slot_ = now;
  if (now >= slot_) return;  // slots already past run at once
  if (sleepUntilReadable(watched, slot_ + (idleBurst_ - 1) * frameLength) && Clock::now() < slot_)
    std::this_thread::sleep_until(slot_);
}

}  // namespace rf
