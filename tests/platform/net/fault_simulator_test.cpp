// The link simulator: settings text, seeded repeatability, and the rates it produces.
#include "platform/net/fault_simulator.hpp"
#include "platform/net/timeouts.hpp"

#include <gtest/gtest.h>

using namespace rf::net;

// Tests the pieces a simulated bad link is made of: FaultSettings read from key=value text,
// FaultSimulator turning the current time into a number of copies with due times, and DelayQueue
// holding items until they are due. The silence timeout is tested with them because it has to grow
// with the same settings. The draws depend on the seed, so the tests compare two equal simulators
// or measure rates over many draws.
TEST(FaultSettings, ParsesWhatTheSettingAccepts) {
  std::string error;
  auto s = FaultSettings::parse("loss=20 delay=100 jitter=50 dup=5 reorder=2 seed=7", error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->lossPercent, 20);
  EXPECT_EQ(s->delayMs, 100);
  EXPECT_EQ(s->jitterMs, 50);
  EXPECT_EQ(s->duplicatePercent, 5);
  EXPECT_EQ(s->reorderPercent, 2);
  EXPECT_EQ(s->seed, 7u);
  // text() has to print a form that parse() accepts, with no field lost on the way.
  auto back = FaultSettings::parse(s->text(), error);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *s);

  auto off = FaultSettings::parse("off", error);
  ASSERT_TRUE(off);
  EXPECT_FALSE(off->active());
  EXPECT_EQ(off->text(), "off");
}

TEST(FaultSettings, RejectsBadTextWithAReason) {
  // 101 and -1 fall just outside a percentage. Not-a-number compares false with both ends of a
  // range, so it needs a check that doesn't rely on being below or above them.
  for (const char* bad : {"loss", "loss=abc", "loss=101", "loss=-1", "delay=1e9", "speed=3",
                          "seed=x", "jitter=nan", "loss=5%"}) {
    std::string error;
    EXPECT_FALSE(FaultSettings::parse(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(FaultSimulator, SameSeedSameFaults) {
  FaultSettings s;
  s.lossPercent = 30;
  s.jitterMs = 40;
  s.delayMs = 50;
  s.duplicatePercent = 10;
  s.seed = 42;
  FaultSimulator a(s), b(s);
  for (int i = 0; i < 500; ++i) {
    const Fate fa = a.decide(i), fb = b.decide(i);
    ASSERT_EQ(fa.copies, fb.copies);
    // Only the first copies entries of dueMs are compared; a lost datagram has none.
    for (int c = 0; c < fa.copies; ++c) ASSERT_EQ(fa.dueMs[c], fb.dueMs[c]);
  }
}

TEST(FaultSimulator, RatesAndDelaysFollowTheSettings) {
  FaultSettings s;
  s.lossPercent = 20;
  s.duplicatePercent = 10;
  s.delayMs = 100;
  s.jitterMs = 30;
  FaultSimulator sim(s);
  int lost = 0, doubled = 0;
  constexpr int n = 20000;
  for (int i = 0; i < n; ++i) {
    const Fate f = sim.decide(1000);
    if (f.copies == 0) ++lost;
    if (f.copies == 2) ++doubled;
    for (int c = 0; c < f.copies; ++c) {
      // Jitter goes both ways around the delay: 1000 + 100 - 30 up to 1000 + 100 + 30.
      ASSERT_GE(f.dueMs[c], 1070u);
      ASSERT_LE(f.dueMs[c], 1130u);
    }
  }
  EXPECT_NEAR(lost / double(n), 0.20, 0.02);
  // Duplicates are a share of what survives: of 20000 about 4000 are lost, and a tenth of the
  // other 16000 is doubled.
  EXPECT_NEAR(doubled / double(n - lost), 0.10, 0.02);

  FaultSettings none;
  FaultSimulator clean(none);
  const Fate f = clean.decide(5);
  EXPECT_EQ(f.copies, 1);
  EXPECT_EQ(f.dueMs[0], 5u);
}

TEST(FaultSimulator, TimeoutsStretchWithTheFaults) {
  FaultSettings s;
  EXPECT_EQ(silenceTimeoutMs(s), kSilenceTimeoutMs);
  s.delayMs = 250;
  s.jitterMs = 250;
  const auto delayed = silenceTimeoutMs(s);
  // A one-way trip can take 500 ms here, so the stretch covers at least four of them.
  EXPECT_GE(delayed, kSilenceTimeoutMs + 2000u);
  s.lossPercent = 50;
  EXPECT_GT(silenceTimeoutMs(s), delayed);
  s.lossPercent = 100;
  // Nothing gets through at total loss, so the stretch needs a ceiling.
  EXPECT_LE(silenceTimeoutMs(s), 60000u);
}

TEST(DelayQueue, ReleasesByDueTimeThenPushOrder) {
  DelayQueue<int> q;
  q.push(30, 1);
  q.push(10, 2);
  q.push(10, 3);
  q.push(20, 4);
  EXPECT_FALSE(q.popDue(9));
  // Counts the items due at 10, 10 and 20 without removing them, as the pops below show.
  EXPECT_EQ(q.dueCount(20), 3u);
  EXPECT_EQ(*q.popDue(20), 2);
  EXPECT_EQ(*q.popDue(20), 3);
  EXPECT_EQ(*q.popDue(20), 4);
  EXPECT_FALSE(q.popDue(20));
  EXPECT_EQ(*q.popDue(100), 1);
  EXPECT_TRUE(q.empty());
}
