// The real-time sleep between frames: an idle run sleeps through a burst of frame slots, yet
// anything arriving on a watched descriptor ends the sleep at once.
#include "platform/app/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <thread>

namespace rf {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

TEST(FramePacer, IdleSlotsRunBackToBackAfterOneSleepAndEachStandsForItsOwn) {
  FramePacer pacer;
  const auto frame = milliseconds(10);
  const auto start = Clock::now();
  // The first frame of an idle stretch sleeps through the burst; the slots it slept over
  // then follow without sleeping.
  pacer.wait(start, frame, true, {});
  const auto woke = Clock::now();
  EXPECT_GE(woke - start, (FramePacer::kIdleBurst - 1) * frame);
  EXPECT_TRUE(pacer.inBurst());
  for (int i = 0; i < FramePacer::kIdleBurst - 2; ++i) pacer.wait(Clock::now(), frame, true, {});
  EXPECT_LT(Clock::now() - woke, (FramePacer::kIdleBurst - 1) * frame) << "no second sleep for slots already past";

  pacer.wait(Clock::now(), frame, false, {});
  EXPECT_FALSE(pacer.inBurst()) << "busy again: frames measure their own time";
}

// A burst longer than the debt a stall may leave: every slot it slept over still runs.
TEST(FramePacer, ALongIdleBurstCatchesUpEverySlotItSleptThrough) {
  FramePacer pacer;
  pacer.setIdleBurst(FramePacer::kLongIdleBurst);
  const auto frame = milliseconds(12);  // a burst of 1.44 s
  const auto start = Clock::now();
  pacer.wait(start, frame, true, {});
  const auto woke = Clock::now();
  EXPECT_GE(woke - start, (FramePacer::kLongIdleBurst - 1) * frame);
  for (int i = 0; i < FramePacer::kLongIdleBurst - 2; ++i) pacer.wait(Clock::now(), frame, true, {});
  EXPECT_LT(Clock::now() - woke, 20 * frame) << "slots dropped and slept for again";
}

TEST(FramePacer, SomethingToReadEndsAnIdleSleepWithinAFrame) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  FramePacer pacer;
  const auto frame = milliseconds(100);  // a whole burst would be 1.5 s
  std::thread writer([&] {
    std::this_thread::sleep_for(milliseconds(20));
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
  });
  const auto start = Clock::now();
  const int watched[] = {fds[0]};
  pacer.wait(start, frame, true, watched);
  const auto took = Clock::now() - start;
  writer.join();
  EXPECT_LT(took, 8 * frame) << "woken by the arrival, not by the end of the burst";
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace rf
