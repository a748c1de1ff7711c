// Keyframe curve evaluation against hand-worked Hermite values.
#include <gtest/gtest.h>

#include "platform/math/math.hpp"

namespace rf {
namespace {

struct Sample {
  float time, value;
};

void expectSamples(const AnimationCurve& c, std::initializer_list<Sample> samples) {
  for (const Sample& s : samples) EXPECT_NEAR(c.evaluate(s.time), s.value, 1e-5f) << "t=" << s.time;
}

TEST(MathCurve, FlatTangentsEaseInAndOut) {
  AnimationCurve c{{0, 0, 0, 0}, {1, 1, 0, 0}};
  expectSamples(c, {{0, 0}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}, {1, 1}});
}

TEST(MathCurve, TangentsAreSlopesPerSecond) {
  // Slope 2 at both ends of a two-second segment from 0 to 4 is the straight line 2t.
  AnimationCurve line{{0, 0, 2, 2}, {2, 4, 2, 2}};
  expectSamples(line, {{0.5f, 1}, {1, 2}, {1.5f, 3}});
  // A bump from 0 back to 0 driven only by the out-slope 4: the value is h10(s) * 4,
  // with h10(s) = s^3 - 2 s^2 + s.
  AnimationCurve bump{{0, 0, 0, 4}, {1, 0, 0, 0}};
  expectSamples(bump, {{0.5f, 0.5f}, {0.25f, 0.5625f}});
}

TEST(MathCurve, ClampsOutsideTheKeys) {
  AnimationCurve c{{1, 3, 5, 5}, {2, 7, 5, 5}};
  expectSamples(c, {{-10, 3}, {1, 3}, {2, 7}, {99, 7}});
  EXPECT_EQ(AnimationCurve{}.evaluate(0.5f), 0.0f);
  EXPECT_EQ((AnimationCurve{{4, 9, 1, 1}}.evaluate(-1)), 9.0f);
  EXPECT_EQ((AnimationCurve{{4, 9, 1, 1}}.evaluate(10)), 9.0f);
}

TEST(MathCurve, KeysStaySortedAndSegmentsPickTheirOwnKeys) {
  AnimationCurve bob;  // a head bob: up at half the cycle, back down at its end
  bob.addKey({1, 0, 0, 0});
  bob.addKey({0, 0, 0, 0});
  bob.addKey({0.5f, 1, 0, 0});
  ASSERT_EQ(bob.keys().size(), 3u);
  EXPECT_EQ(bob.keys()[0].time, 0.0f);
  EXPECT_EQ(bob.keys()[1].time, 0.5f);
  EXPECT_EQ(bob.keys()[2].time, 1.0f);
  expectSamples(bob, {{0.25f, 0.5f}, {0.5f, 1}, {0.75f, 0.5f}, {0.625f, 0.84375f}});
  AnimationCurve unsorted{{2, 20, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}};
  expectSamples(unsorted, {{0.5f, 5}, {1.5f, 15}});
}

TEST(MathCurve, AJumpAtOneTimeTakesTheLaterKey) {
  AnimationCurve step{{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}};
  expectSamples(step, {{0.5f, 0}, {1, 5}, {1.5f, 5}});
}

}  // namespace
}  // namespace rf
