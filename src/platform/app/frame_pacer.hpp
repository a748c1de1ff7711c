// FramePacer: the sleep between the frames of a real-time run.
//
// Contract:
// - Busy, a frame starts one frame length after the last one started, measuring its own time.
// - Idle (nothing outside waits on the frames: a headless host nobody has joined), the frames of
//   idleBurst() slots run back to back, each standing for its own slot, so the process wakes a
//   few times a second rather than every frame; game time still advances one slot per frame,
//   and a debt of up to a burst is caught up, never dropped.
//   Anything readable on a watched descriptor (a datagram, a console line) ends the sleep at
//   once and its frame runs at the next slot, so nothing waits longer than one frame.
// - Busy with watched descriptors and an `arrived` callback (a headless host with peers), the sleep
//   also ends when one turns readable; `arrived` runs (the transports answer what came) and the
//   sleep goes on until the frame is due, at most kMaxArrivals times a frame.
// - It never spins: every wait is a sleep in the kernel.
#pragma once

#include "platform/core/function_ref.hpp"

#include <chrono>
#include <span>

namespace rf {

class FramePacer {
public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kIdleBurst = 30;  // half a second at 60 Hz
  // With nothing on a clock of its own (no LAN broadcast, which should go out about every
  // second): every wake costs a frame on cold caches, so fewer of them.
  static constexpr int kLongIdleBurst = 120;
  static constexpr int kMaxArrivals = 16;  // beyond this in one frame, a flood: it waits its turn

  // After the frame that started at `frameStart`: returns when the next frame is due.
  void wait(Clock::time_point frameStart, Clock::duration frameLength, bool idle, std::span<const int> watched);
  void wait(Clock::time_point frameStart, Clock::duration frameLength, bool idle, std::span<const int> watched,
            FunctionRef<void()> arrived);
  // The next frame stands for a slot of its own (part of a burst): it lasts one frame length.
  bool inBurst() const { return inBurst_; }
  // Slots of an idle burst, at least 1 (kIdleBurst unless set).
  void setIdleBurst(int slots) { idleBurst_ = slots < 1 ? 1 : slots; }
  int idleBurst() const { return idleBurst_; }

private:
  Clock::time_point slot_{};  // while idle: the start of the next frame's slot
  bool idle_ = false;
  bool inBurst_ = false;
  int idleBurst_ = kIdleBurst;
};

// Sleeps until `until` or until one of `fds` is readable (or a signal arrives); true when a
// descriptor woke it.
bool sleepUntilReadable(std::span<const int> fds, FramePacer::Clock::time_point until);

}  // namespace rf
