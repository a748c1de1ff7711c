// Easing curves against hand-worked values, and their exact end points.
#include <gtest/gtest.h>

#include "platform/tween/easing.hpp"

namespace rf {
namespace {

// Checks the easing functions in two ways. The curves in this table are run through the shared
// rules: exact ends, clamping outside 0 to 1, and a name that converts back to the same curve. A
// second test compares chosen points with values worked out by hand.
constexpr Ease kAll[] = {
    Ease::Linear,     Ease::InSine,     Ease::OutSine,      Ease::InOutSine,  Ease::InQuad,
    Ease::OutQuad,    Ease::InOutQuad,  Ease::InCubic,      Ease::OutCubic,   Ease::InOutCubic,
    Ease::InQuart,    Ease::OutQuart,   Ease::InOutQuart,   Ease::InQuint,    Ease::OutQuint,
    Ease::InOutQuint, Ease::InExpo,     Ease::OutExpo,      Ease::InOutExpo,  Ease::InCirc,
    Ease::OutCirc,    Ease::InOutCirc,  Ease::InBack,       Ease::OutBack,    Ease::InOutBack,
    Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,   Ease::OutBounce,
    Ease::InOutBounce};

TEST(TweenEasing, EveryCurveStartsAtZeroEndsAtOneAndKeepsItsName) {
  for (Ease e : kAll) {
    SCOPED_TRACE(std::string(easeName(e)));
    // Exact equality on purpose: a curve that ended at 0.9999999 would leave a finished tween
    // short of its end value.
    EXPECT_EQ(ease(e, 0), 0.0f);
    EXPECT_EQ(ease(e, 1), 1.0f);
    EXPECT_EQ(ease(e, -3), 0.0f);  // clamped
    EXPECT_EQ(ease(e, 7), 1.0f);
    EXPECT_EQ(easeFromName(easeName(e)), e);
    // Continuous near both ends (no jump left by the special cases).
    EXPECT_NEAR(ease(e, 1e-6f), 0.0f, 0.01f);
    // The margin leaves room for the exponential curves. OutExpo is 1 - 2^(-10t), which comes to
    // about 0.99902 just before the end, while t = 1 itself has to give exactly 1.
    EXPECT_NEAR(ease(e, 1 - 1e-6f), 1.0f, 0.01f);
  }
  // Names are matched by case, so a lower-case spelling gives an empty optional.
  EXPECT_FALSE(easeFromName("outquad").has_value());
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

// An Out curve is its In curve turned round, 1 - in(1 - t): InBounce gives 0.234375 at 0.5 and
// OutBounce 1 - 0.234375 = 0.765625.
TEST(TweenEasing, HandWorkedValues) {
  struct Case { Ease e; float t, expected; };
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 0.2f, 0.36f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InSine, 0.5f, 0.2928932f},
      {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::InCirc, 0.5f, 0.1339746f},
      {Ease::InBack, 0.5f, -0.0876975f},   // dips below the start
      {Ease::OutBack, 0.5f, 1.0876975f},   // overshoots the end
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutElastic, 0.1f, 1.25f},     // 1 + 2^-1 sin(0.25 * 2pi/3)
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ease(c.e, c.t), c.expected, 1e-5f) << easeName(c.e) << " at " << c.t;
  // These curves join their two halves at the midpoint, so a wrong scale in either half shows up
  // here.
  for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutExpo, Ease::InOutCirc,
                 Ease::InOutBack, Ease::InOutElastic, Ease::InOutBounce})
    EXPECT_NEAR(ease(e, 0.5f), 0.5f, 1e-5f) << easeName(e);
}

}  // namespace
}  // namespace rf
