// Scalar and vector helpers: smoothing, stepping, angles and clamps against hand-worked values.
#include <gtest/gtest.h>

#include "platform/math/expect_math.hpp"

namespace rf {
namespace {

using namespace math;

// Starting at rest, the spring formula gives x = 0.1111 and decay = 0.894967. The position is then
// 10 - (10 + 10x) * decay = 0.05592, and the velocity is omega * 10x * decay = 6.6294.
TEST(MathSmoothDamp, FirstStepMatchesTheSpringFormula) {
  // omega = 2 / 0.3, x = omega / 60, decay = 1 / (1 + x + 0.48 x^2 + 0.235 x^3), worked by hand.
  float velocity = 0;
  float out = smoothDamp(0, 10, velocity, 0.3f, 1.0f / 60);
  EXPECT_NEAR(out, 0.0559201f, 1e-5f);
  EXPECT_NEAR(velocity, 6.6293866f, 1e-4f);
}

// Times are in seconds. from may lie above to, so the checks have to work in both directions.
struct DampCase {
  float from, to, smoothTime, dt;
};

TEST(MathSmoothDamp, ConvergesWithoutOvershoot) {
  const DampCase cases[] = {
      {0, 10, 0.3f, 1.0f / 60},
      {10, -5, 0.1f, 1.0f / 30},
      {0, 1, 0.05f, 0.5f},   // a frame far longer than the smoothing time
      {3, 3.5f, 1.0f, 0.02f},
  };
  for (const DampCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " st " << c.smoothTime << " dt " << c.dt);
    float v = 0, x = c.from;
    // Multiplying by the direction lets one pair of inequalities serve rising and falling cases:
    // from 10 towards -5, a step of -1 times -1 counts as progress.
    float dir = sign(c.to - c.from);
    // Ten smoothing times settle the spring, but for the 0.5 s frame that would be a single step,
    // so at least about twenty frames are run.
    for (float t = 0; t < std::max(c.smoothTime * 10, c.dt * 20); t += c.dt) {
      float next = smoothDamp(x, c.to, v, c.smoothTime, c.dt);
      EXPECT_GE((next - x) * dir, 0.0f) << "went backwards";
      EXPECT_LE((next - c.to) * dir, 0.0f) << "passed the target";
      x = next;
    }
    // The tolerance scales with the distance travelled: 0.015 for the case from 10 to -5.
    EXPECT_NEAR(x, c.to, std::abs(c.to - c.from) * 1e-3f);
  }
}

// A spring carrying this much speed would fly past 1 within the 0.1 s step. The result must be the
// target itself with the velocity cleared, so the comparisons are exact, including the vector ones
// with tolerance 0.
TEST(MathSmoothDamp, StopsOnTheTargetInsteadOfPassingIt) {
  float v = 100;  // rushing towards the target
  EXPECT_EQ(smoothDamp(0, 1, v, 0.3f, 0.1f), 1.0f);
  EXPECT_EQ(v, 0.0f);
  Vec3 vv{0, 0, 100};
  expectVec(smoothDamp(vec3::zero, vec3::forward, vv, 0.3f, 0.1f), vec3::forward, 0);
  expectVec(vv, vec3::zero, 0);
}

TEST(MathSmoothDamp, MaxSpeedLimitsTheStep) {
  float v = 0, x = 0;
  const float dt = 1.0f / 60;
  for (int i = 0; i < 600; ++i) {
    float next = smoothDamp(x, 100, v, 0.5f, dt, 2.0f);
    // The extra 1% leaves room for rounding when a small step is divided by dt.
    EXPECT_LE((next - x) / dt, 2.0f * 1.01f);
    x = next;
  }
  EXPECT_GT(x, 15.0f);  // ten seconds at close to 2 m/s
  EXPECT_LT(x, 20.0f);
}

// With dt = 0, a velocity worked out as distance over time would be 0/0, so both position and
// velocity have to come back untouched.
TEST(MathSmoothDamp, ZeroFrameTimeChangesNothing) {
  float v = 3;
  EXPECT_EQ(smoothDamp(2, 10, v, 0.3f, 0), 2.0f);
  EXPECT_EQ(v, 3.0f);
  Vec3 vv{1, 0, 0};
  expectVec(smoothDamp({1, 1, 1}, vec3::zero, vv, 0.3f, 0), {1, 1, 1}, 0);
}

TEST(MathSmoothDamp, VectorFollowsTheStraightLine) {
  Vec3 v{}, x{0, 0, 0};
  const Vec3 target{3, 0, 4};
  for (int i = 0; i < 200; ++i) {
    x = smoothDamp(x, target, v, 0.2f, 1.0f / 60);
    // The line from the origin to (3, 0, 4) satisfies 4x = 3z. The target is 5 away, so the next
    // check catches any overshoot.
    EXPECT_NEAR(x.x * 4 - x.z * 3, 0.0f, 1e-4f);  // stays on the segment's line
    EXPECT_LE(magnitude(x), 5.0f + 1e-5f);
  }
  expectVec(x, target, 1e-3f);
}

TEST(MathSmoothDamp, AngleTakesTheShortWayRound) {
  float v = 0, a = 350;
  for (int i = 0; i < 120; ++i) {
    // The angle is left unwrapped and climbs from 350 towards 370. Wrapping it at 360 would make
    // next drop below a, so repeat is applied only at the end.
    float next = smoothDampAngle(a, 10, v, 0.2f, 1.0f / 60);
    EXPECT_GE(next, a);  // up through 360, not down through 180
    a = next;
  }
  EXPECT_NEAR(repeat(a, 360), 10.0f, 0.05f);
}

// maxDelta is a size without direction; which way to move follows from current and target.
struct Step {
  float current, target, maxDelta, expected;
};

TEST(MathScalar, MoveTowards) {
  const Step cases[] = {{0, 10, 3, 3}, {0, 10, 20, 10}, {10, 0, 3, 7}, {5, 5, 1, 5}, {-2, -8, 2.5f, -4.5f}};
  for (const Step& c : cases) EXPECT_FLOAT_EQ(moveTowards(c.current, c.target, c.maxDelta), c.expected);
  // In degrees, 350 to 10 is a gap of +20: a step of 5 gives 355, while a step of 30 covers the
  // gap and returns the target as written, 10 and not 370. The tie at 180 goes upwards.
  const Step angles[] = {{350, 10, 5, 355}, {350, 10, 30, 10}, {10, 350, 5, 5}, {0, 180, 90, 90}};
  for (const Step& c : angles)
    EXPECT_FLOAT_EQ(moveTowardsAngle(c.current, c.target, c.maxDelta), c.expected);
  expectVec(moveTowards(vec3::zero, {3, 4, 0}, 1), {0.6f, 0.8f, 0});
  expectVec(moveTowards(vec3::zero, {3, 4, 0}, 5), {3, 4, 0});
  // Zero distance leaves no direction to normalise, and must not produce NaN.
  expectVec(moveTowards({1, 1, 1}, {1, 1, 1}, 0), {1, 1, 1});
}

TEST(MathScalar, DeltaAngleWraps) {
  struct Case { float a, b, d; };
  // Results lie above -180 and up to 180 inclusive, so 180 stays positive while 181 becomes -179.
  const Case cases[] = {{10, 350, -20}, {350, 10, 20},   {0, 180, 180},  {0, 181, -179},
                        {720, 0, 0},    {-10, 10, 20},   {0, -190, 170}, {90, 90 + 360 * 3, 0}};
  for (const Case& c : cases) EXPECT_NEAR(deltaAngle(c.a, c.b), c.d, 1e-4f) << c.a << " " << c.b;
}

TEST(MathScalar, RepeatPingPongClampLerp) {
  EXPECT_FLOAT_EQ(repeat(-1, 360), 359);
  EXPECT_FLOAT_EQ(repeat(725, 360), 5);
  EXPECT_FLOAT_EQ(pingPong(3, 2), 1);
  // One full there-and-back of length 2 takes 4, so 5 reads like 1.
  EXPECT_FLOAT_EQ(pingPong(5, 2), 1);
  EXPECT_FLOAT_EQ(pingPong(2.5f, 2), 1.5f);
  EXPECT_FLOAT_EQ(clamp(5, 0, 3), 3);
  EXPECT_FLOAT_EQ(clamp01(-2), 0);
  EXPECT_FLOAT_EQ(lerp(0, 10, 1.5f), 10);
  EXPECT_FLOAT_EQ(lerpUnclamped(0, 10, 1.5f), 15);
  EXPECT_FLOAT_EQ(inverseLerp(10, 20, 15), 0.5f);
  EXPECT_FLOAT_EQ(inverseLerp(10, 20, 30), 1);
  // Equal ends would divide by zero; the answer is defined as 0.
  EXPECT_FLOAT_EQ(inverseLerp(10, 10, 30), 0);
  // Zero counts as positive, so sign never returns 0.
  EXPECT_FLOAT_EQ(sign(0), 1);
  EXPECT_FLOAT_EQ(sign(-0.1f), -1);
  EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(approximately(1.0f, 1.001f));
  Color c = lerp(Color::black(), Color::white(), 0.25f);
  EXPECT_FLOAT_EQ(c.r, 0.25f);
  EXPECT_FLOAT_EQ(c.a, 1);
  EXPECT_EQ(lerp(Color::clear(), Color::red(), 3.0f), Color::red());
}

TEST(MathVector, ClampMagnitude) {
  expectVec(clampMagnitude(Vec3{3, 4, 0}, 2.5f), {1.5f, 2, 0});
  expectVec(clampMagnitude(Vec3{3, 4, 0}, 10), {3, 4, 0});
  // A zero vector has no direction to rescale and stays zero.
  expectVec(clampMagnitude(Vec3{0, 0, 0}, 1), {0, 0, 0});
  Vec2 v = clampMagnitude(Vec2{0, -8}, 2);
  EXPECT_FLOAT_EQ(v.x, 0);
  EXPECT_FLOAT_EQ(v.y, -2);
  EXPECT_FLOAT_EQ(glm::length(clampMagnitude(Vec2{0.3f, 0.4f}, 1)), 0.5f);
}

TEST(MathVector, AngleBetween) {
  struct Case { Vec3 a, b; float deg; };
  // An angle with a zero vector is defined as 0.
  const Case cases[] = {{vec3::forward, vec3::right, 90},  {vec3::forward, {0, 1, 1}, 45},
                        {vec3::forward, vec3::back, 180},  {vec3::zero, vec3::right, 0},
                        {{2, 0, 0}, {5, 0, 0}, 0},          {{1, 1, 0}, {-1, 0, 0}, 135}};
  for (const Case& c : cases) EXPECT_NEAR(angle(c.a, c.b), c.deg, 1e-3f);
  EXPECT_NEAR(signedAngle(vec3::forward, vec3::right, vec3::up), 90, 1e-3f);  // a right turn is positive
  EXPECT_NEAR(signedAngle(vec3::forward, vec3::left, vec3::up), -90, 1e-3f);
}

TEST(MathVector, ProjectReflectNormalise) {
  expectVec(reflect({1, -1, 0}, vec3::up), {1, 1, 0});
  expectVec(projectOnPlane({1, 2, 3}, vec3::up), {1, 0, 3});
  // The length of the axis drops out: (2 * 5 / 25) * 5 = 2.
  expectVec(project({1, 2, 3}, {0, 5, 0}), {0, 2, 0});
  expectVec(project({1, 2, 3}, vec3::zero), vec3::zero);
  // Vectors this short become zero instead of being blown up to unit length.
  expectVec(normalized({0, 0, 1e-7f}), vec3::zero);
  expectVec(normalized({0, 3, 4}), {0, 0.6f, 0.8f});
  EXPECT_FLOAT_EQ(distance(Vec3{1, 2, 3}, Vec3{1, 5, 7}), 5);
  EXPECT_FLOAT_EQ(distance(Vec2{0, 0}, Vec2{3, 4}), 5);
  EXPECT_FLOAT_EQ(sqrMagnitude({1, 2, 2}), 9);
  expectVec(cross(vec3::up, vec3::forward), vec3::right);
}

TEST(MathVector, LerpAndSlerp) {
  expectVec(lerp(vec3::zero, {10, 0, 0}, 2), {10, 0, 0});
  expectVec(lerpUnclamped(vec3::zero, {10, 0, 0}, 2), {20, 0, 0});
  // Half-way round from right to forward, magnitude half-way from 1 to 3.
  const float r = std::sqrt(2.0f);
  expectVec(slerp(vec3::right, Vec3{0, 0, 3}, 0.5f), {r, 0, r});
  expectVec(slerp(vec3::right, Vec3{0, 0, 3}, 1), {0, 0, 3});
  // Infinitely many half turns join opposite vectors, so only the length and the right angle are
  // checked, not a particular direction.
  Vec3 half = slerp(vec3::right, vec3::left, 0.5f);  // opposite: some perpendicular direction
  EXPECT_NEAR(magnitude(half), 1, 1e-4f);
  EXPECT_NEAR(dot(half, vec3::right), 0, 1e-4f);
  // Zero has no direction to turn from, so the result is the plain midpoint.
  expectVec(slerp(vec3::zero, {2, 0, 0}, 0.5f), {1, 0, 0});
}

}  // namespace
}  // namespace rf
