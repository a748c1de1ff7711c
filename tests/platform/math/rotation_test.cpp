// Rotations against hand-worked values in the game's frame (Y up, Z forward, X right).
#include <gtest/gtest.h>

#include "platform/math/expect_math.hpp"

namespace rf {
namespace {

using namespace math;

// The same rotation (q and -q are one rotation).
void expectSameRotation(const Quat& a, const Quat& b, float tolDegrees = 1e-2f) {
  EXPECT_LT(angle(a, b), tolDegrees) << "a=(" << a.x << "," << a.y << "," << a.z << "," << a.w
                                     << ") b=(" << b.x << "," << b.y << "," << b.z << "," << b.w
                                     << ")";
}

struct Turn {
  Vec3 euler;
  Vec3 input;
  Vec3 expected;
};

TEST(MathEuler, TurnsVectorsAsTheFrameSays) {
  const float h = std::sqrt(0.5f);
  const Turn cases[] = {
      {{30, 0, 0}, vec3::forward, {0, -0.5f, 0.8660254f}},  // positive pitch looks down
      {{-30, 0, 0}, vec3::forward, {0, 0.5f, 0.8660254f}},
      {{0, 90, 0}, vec3::forward, vec3::right},             // positive yaw turns right
      {{0, -90, 0}, vec3::forward, vec3::left},
      {{0, 0, 90}, vec3::right, vec3::up},
      {{0, 90, 90}, vec3::up, vec3::forward},                // roll first, then yaw
      {{90, 90, 0}, vec3::forward, vec3::down},              // pitch first, then yaw
      {{30, 45, 0}, vec3::forward, {0.8660254f * h, -0.5f, 0.8660254f * h}},
      {{0, 180, 0}, vec3::right, vec3::left},
      {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
  };
  for (const Turn& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler(" << c.euler.x << "," << c.euler.y << "," << c.euler.z << ")");
    expectVec(euler(c.euler) * c.input, c.expected);
    expectVec(euler(c.euler.x, c.euler.y, c.euler.z) * c.input, c.expected);
  }
}

struct RoundTrip {
  Vec3 in;
  Vec3 out;  // canonical read-back
};

TEST(MathEuler, ReadsBackInZeroTo360) {
  const RoundTrip cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{350, 200, 5}, {350, 200, 5}},
      {{-30, -90, -45}, {330, 270, 315}},
      {{45, 720 + 15, 0}, {45, 15, 0}},
      {{120, 0, 0}, {60, 180, 180}},      // past the vertical: the same rotation, read the other way
      {{89.9f, 30, 20}, {89.9f, 30, 20}},  // close to looking straight down
      {{85, 10, 50}, {85, 10, 50}},
      {{275, 300, 1}, {275, 300, 1}},
      // Straight down or up: yaw and roll share an axis and the read-back puts it all in yaw.
      {{90, 30, 20}, {90, 10, 0}},
      {{-90, 30, 20}, {270, 50, 0}},
      {{90, 0, 0}, {90, 0, 0}},
      {{90, 200, 100}, {90, 100, 0}},
      {{90, 0, 45}, {90, 315, 0}},
      {{270, 10, 10}, {270, 20, 0}},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler(" << c.in.x << "," << c.in.y << "," << c.in.z << ")");
    Quat q = euler(c.in);
    Vec3 back = eulerAngles(q);
    expectVec(back, c.out, 0.05f);
    for (float a : {back.x, back.y, back.z}) {
      EXPECT_GE(a, 0.0f);
      EXPECT_LT(a, 360.0f);
    }
    expectSameRotation(euler(back), q);
  }
}

TEST(MathEuler, TinyNegativeAnglesReadAsZeroNotThreeSixty) {
  Vec3 back = eulerAngles(euler(-1e-6f, -1e-6f, -1e-6f));
  for (float a : {back.x, back.y, back.z}) {
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, 360.0f);
  }
}

TEST(MathQuaternion, ComponentsAreXYZWAndNormalised) {
  Quat q = quatXYZW(0, 1, 0, 1);  // half-angle 45 degrees about Y
  EXPECT_NEAR(q.x, 0, 1e-6f);
  EXPECT_NEAR(q.y, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
  expectVec(q * vec3::forward, vec3::right);
  expectSameRotation(quatXYZW(0, 0, 0, 2), identity());
  expectSameRotation(quatXYZW(0, 0, 0, 0), identity());  // nothing to normalise: no rotation
  EXPECT_NEAR(glm::length(quatXYZW(1, 2, 3, 4)), 1.0f, 1e-6f);
}

TEST(MathQuaternion, LookRotation) {
  expectSameRotation(lookRotation(vec3::right), euler(0, 90, 0));
  expectSameRotation(lookRotation({0, -1, 1}), euler(45, 0, 0));
  expectSameRotation(lookRotation({0, 0, 5}), identity());
  expectSameRotation(lookRotation(vec3::back), euler(0, 180, 0));
  // Up as close to the asked one as it can be: here the object's up ends on +X.
  Quat rolled = lookRotation(vec3::forward, vec3::right);
  expectVec(rolled * vec3::up, vec3::right);
  expectSameRotation(rolled, euler(0, 0, 270));
  // A forward along up still points forward where asked.
  expectVec(lookRotation(vec3::up) * vec3::forward, vec3::up);
  expectSameRotation(lookRotation(vec3::zero), identity());
  // Looking at an arbitrary direction keeps the object's right horizontal.
  Vec3 dir = normalized({3, -2, 5});
  Quat q = lookRotation(dir);
  expectVec(q * vec3::forward, dir);
  EXPECT_NEAR((q * vec3::right).y, 0.0f, 1e-5f);
  EXPECT_GT((q * vec3::up).y, 0.0f);
}

TEST(MathQuaternion, FromToRotation) {
  expectVec(fromToRotation(vec3::right, vec3::up) * vec3::right, vec3::up);
  expectSameRotation(fromToRotation(vec3::forward, vec3::right), euler(0, 90, 0));
  expectSameRotation(fromToRotation({0, 0, 2}, {0, 0, 7}), identity());
  // Opposite directions: any half turn that maps one onto the other.
  for (Vec3 v : {vec3::forward, vec3::right, vec3::up, normalized({1, 2, 3})}) {
    Quat q = fromToRotation(v, -v);
    expectVec(q * v, -v);
    EXPECT_NEAR(angle(q, identity()), 180.0f, 1e-2f);
  }
  Vec3 a = normalized({1, 1, 0}), b = normalized({0, -1, 1});
  expectVec(fromToRotation(a * 3.0f, b * 0.5f) * a, b);
  EXPECT_NEAR(angle(fromToRotation(a, b), identity()), angle(a, b), 1e-2f);
}

TEST(MathQuaternion, SlerpLerpAndRotateTowards) {
  Quat yaw90 = euler(0, 90, 0);
  expectSameRotation(slerp(identity(), yaw90, 0.5f), euler(0, 45, 0));
  expectSameRotation(slerp(identity(), -yaw90, 0.5f), euler(0, 45, 0));  // takes the short way
  expectSameRotation(slerp(identity(), yaw90, 0.25f), euler(0, 22.5f, 0));
  expectSameRotation(slerp(identity(), yaw90, 2.0f), yaw90);   // t clamped
  expectSameRotation(slerp(identity(), yaw90, -1.0f), identity());
  expectSameRotation(slerp(yaw90, yaw90, 0.3f), yaw90);
  expectSameRotation(lerp(identity(), yaw90, 0.5f), euler(0, 45, 0));
  expectSameRotation(lerp(identity(), -yaw90, 0.5f), euler(0, 45, 0));
  expectSameRotation(lerp(identity(), yaw90, 7.0f), yaw90);
  EXPECT_NEAR(glm::length(lerp(identity(), yaw90, 0.3f)), 1.0f, 1e-6f);

  expectSameRotation(rotateTowards(identity(), yaw90, 30), euler(0, 30, 0));
  expectSameRotation(rotateTowards(identity(), yaw90, 200), yaw90);
  expectSameRotation(rotateTowards(yaw90, yaw90, 5), yaw90);
}

TEST(MathQuaternion, AngleAndInverse) {
  EXPECT_NEAR(angle(identity(), euler(0, 90, 0)), 90.0f, 1e-3f);
  EXPECT_NEAR(angle(euler(10, 0, 0), euler(40, 0, 0)), 30.0f, 1e-3f);
  EXPECT_NEAR(angle(euler(0, 90, 0), -euler(0, 90, 0)), 0.0f, 1e-3f);
  EXPECT_NEAR(angle(identity(), euler(0, 0, 270)), 90.0f, 1e-3f);
  Quat q = euler(20, 30, 40);
  expectSameRotation(q * inverse(q), identity());
  expectVec(inverse(q) * (q * Vec3{1, 2, 3}), {1, 2, 3});
  expectVec(angleAxis(90, {0, 5, 0}) * vec3::forward, vec3::right);  // axis normalised
  expectSameRotation(angleAxis(90, vec3::zero), identity());
}

TEST(MathMatrix, TrsAppliesScaleThenRotationThenTranslation) {
  Mat4 m = trs({1, 2, 3}, euler(0, 90, 0), {2, 2, 2});
  Vec4 p = m * Vec4(0, 0, 1, 1);
  expectVec(Vec3(p), {3, 2, 3});
  Vec4 dir = trs({1, 2, 3}, identity(), {1, 3, 1}) * Vec4(0, 1, 0, 0);
  expectVec(Vec3(dir), {0, 3, 0});
}

}  // namespace
}  // namespace rf
