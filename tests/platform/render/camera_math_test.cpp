// Camera matrices in the left-handed frame, and letterboxing.
#include "platform/render/camera_math.hpp"

#include <gtest/gtest.h>

namespace rf::render {
namespace {

Vec3 toNdc(const Mat4& viewProj, const Vec3& world) {
  Vec4 c = viewProj * Vec4(world, 1);
  return Vec3(c) / c.w;
}

TEST(CameraMath, ForwardRightAndUpLandWhereTheScreenShowsThem) {
  Mat4 vp = perspective(60, 16.0f / 9.0f, 0.3f, 1000) * viewMatrix({0, 0, 0}, math::identity());
  Vec3 ahead = toNdc(vp, {0, 0, 10});
  EXPECT_NEAR(ahead.x, 0, 1e-5f);
  EXPECT_NEAR(ahead.y, 0, 1e-5f);
  EXPECT_GT(ahead.z, -1);
  EXPECT_LT(ahead.z, 1);
  EXPECT_GT(toNdc(vp, {2, 0, 10}).x, 0.1f);   // +X is right
  EXPECT_GT(toNdc(vp, {0, 2, 10}).y, 0.1f);   // +Y is up
  EXPECT_GT(toNdc(vp, {0, 0, 20}).z, ahead.z);  // farther is deeper
  EXPECT_NEAR(toNdc(vp, {0, 0, 0.3f}).z, -1, 1e-4f);
  EXPECT_NEAR(toNdc(vp, {0, 0, 1000}).z, 1, 1e-4f);
  // The top edge of a 60 degree view at 10 m is 10 tan 30 up.
  EXPECT_NEAR(toNdc(vp, {0, 10 * std::tan(30 * math::kDeg2Rad), 10}).y, 1, 1e-4f);
}

TEST(CameraMath, ViewFollowsThePoseOfTheCamera) {
  // Yawed 90 degrees the camera looks along +X; a point there is dead ahead.
  Mat4 view = viewMatrix({1, 2, 3}, math::euler(0, 90, 0));
  Vec4 p = view * Vec4(1 + 5, 2, 3, 1);
  EXPECT_NEAR(p.x, 0, 1e-5f);
  EXPECT_NEAR(p.y, 0, 1e-5f);
  EXPECT_NEAR(p.z, 5, 1e-5f);
  // A positive pitch looks down: a point below ahead comes to the centre.
  Mat4 down = viewMatrix({0, 0, 0}, math::euler(45, 0, 0));
  Vec4 q = down * Vec4(0, -1, 1, 1);
  EXPECT_NEAR(q.y, 0, 1e-5f);
  EXPECT_GT(q.z, 0);
}

TEST(CameraMath, OrthographicKeepsSizeWithDistance) {
  Mat4 vp = orthographic(5, 2, 0.1f, 100) * viewMatrix({0, 0, 0}, math::identity());
  EXPECT_NEAR(toNdc(vp, {0, 5, 10}).y, 1, 1e-5f);
  EXPECT_NEAR(toNdc(vp, {0, 5, 90}).y, 1, 1e-5f);
  EXPECT_NEAR(toNdc(vp, {10, 0, 10}).x, 1, 1e-5f);
}

struct FitCase {
  float cw, ch, w, h;
  Rect expected;
};

TEST(CameraMath, FitRectLetterboxesToTheContainer) {
  const FitCase cases[] = {
      {1280, 720, 1280, 720, {0, 0, 1280, 720}},     // same size
      {640, 360, 1280, 720, {0, 0, 1280, 720}},      // same shape, scaled up
      {1000, 1000, 1600, 800, {400, 0, 800, 800}},   // bars left and right
      {1600, 800, 1000, 1000, {0, 250, 1000, 500}},  // bars above and below
      {0, 720, 1280, 720, {0, 0, 1280, 720}},        // nothing to fit: the whole container
  };
  for (const FitCase& c : cases) {
    Rect r = fitRect(c.cw, c.ch, c.w, c.h);
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
  }
}

}  // namespace
}  // namespace rf::render
