// Cameras headless: rays through viewport and screen points, projections both ways, and which
// cameras count as main and in what order they draw.
#include <gtest/gtest.h>

#include "platform/render/camera.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/screen.hpp"
#include "platform/service_test_world.hpp"

#include <cmath>

namespace rf {
namespace {

using testing_support::TestWorld;

// Checks the camera's conversions between world, viewport and screen without drawing anything.
// Each test places cameras in a fresh world with a fixed screen size, then compares rays and
// points with values worked out by hand, or sends a point through a conversion and back. Viewport
// points run from 0 to 1 inside the camera's rect, screen points are in pixels, and z carries the
// depth along the camera's forward. The last test leaves geometry aside and follows which cameras
// are listed as they are disabled, deactivated and destroyed.
void expectVec(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol) << "x";
  EXPECT_NEAR(a.y, b.y, tol) << "y";
  EXPECT_NEAR(a.z, b.z, tol) << "z";
}

float degreesBetween(const Vec3& a, const Vec3& b) { return math::angle(a, b); }

class CameraTest : public ::testing::Test {
protected:
  Camera* camera(Vec3 position = {0, 0, 0}, Quat rotation = math::identity(), const char* name = "cam") {
    GameObject* go = t.world.createGameObject(name);
    go->transform().setPositionAndRotation(position, rotation);
    return go->addComponent<Camera>();
  }
  // The 16:9 shape and the pixel numbers expected in the tests come from this size.
  TestWorld t{{{"screen", "1600x900"}}};
};

TEST_F(CameraTest, ViewportRaysStartOnTheNearPlaneAndOpenAtTheFieldOfView) {
  Camera* c = camera({1, 2, 3}, math::euler(0, 90, 0));  // looking along +X
  Ray centre = c->viewportPointToRay({0.5f, 0.5f, 0});
  // The camera's x of 1 plus a near plane 0.3 away along +X gives 1.3.
  expectVec(centre.origin, {1.3f, 2, 3});
  expectVec(centre.direction, {1, 0, 0});

  Ray top = c->viewportPointToRay({0.5f, 1, 0});
  EXPECT_NEAR(degreesBetween(top.direction, {1, 0, 0}), 30, 0.01f);
  EXPECT_GT(top.direction.y, 0);
  Ray right = c->viewportPointToRay({1, 0.5f, 0});
  // The field of view is vertical, so the half width comes from the aspect: tan 30 is 0.577, times
  // 16/9 is 1.026, an angle of about 45.7 degrees.
  const float halfWide = std::atan(std::tan(30 * math::kDeg2Rad) * 16.0f / 9.0f) * math::kRad2Deg;
  EXPECT_NEAR(degreesBetween(right.direction, {1, 0, 0}), halfWide, 0.01f);
  EXPECT_LT(right.direction.z, 0) << "the camera's right, looking along +X, is -Z";
  Ray corner = c->viewportPointToRay({0, 0, 0});
  EXPECT_LT(corner.direction.y, 0);
  EXPECT_GT(corner.direction.z, 0);
  EXPECT_NEAR(math::magnitude(corner.direction), 1, 1e-5f);

  c->fieldOfView = 90;
  EXPECT_NEAR(degreesBetween(c->viewportPointToRay({0.5f, 1, 0}).direction, {1, 0, 0}), 45, 0.01f);
}

TEST_F(CameraTest, WorldAndViewportPointsConvertBothWays) {
  Camera* c = camera({0, 1.5f, -4}, math::euler(20, -35, 0));
  const Vec3 points[] = {{0, 0, 0}, {3, 2, 10}, {-5, 0.5f, 1}, {0, 1.5f, 40}};
  for (const Vec3& p : points) {
    Vec3 v = c->worldToViewportPoint(p);
    expectVec(c->viewportToWorldPoint(v), p);
    Vec3 s = c->worldToScreenPoint(p);
    expectVec(c->screenToWorldPoint(s), p);
  }
  // The depth is along the camera's forward, so a point beside the view's axis at the same
  // depth reads the same z.
  Camera* straight = camera({0, 0, 0});
  EXPECT_NEAR(straight->worldToViewportPoint({0, 0, 7}).z, 7, 1e-4f);
  EXPECT_NEAR(straight->worldToViewportPoint({3, -2, 7}).z, 7, 1e-4f);
  EXPECT_LT(straight->worldToViewportPoint({0, 0, -2}).z, 0) << "behind the camera";
}

TEST_F(CameraTest, ScreenPointsUseTheScreenSizeAndTheCameraRect) {
  Camera* c = camera();
  Vec3 ahead = c->worldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(ahead.x, 800, 1e-2f);
  EXPECT_NEAR(ahead.y, 450, 1e-2f);
  EXPECT_NEAR(ahead.z, 10, 1e-4f);

  c->rect = {0.5f, 0, 0.5f, 1};  // the right half of the screen
  Vec3 half = c->worldToScreenPoint({0, 0, 10});
  // The right half begins at pixel 800 and is 800 wide, so its centre is 800 + 400 = 1200.
  EXPECT_NEAR(half.x, 1200, 1e-2f);
  EXPECT_NEAR(c->aspect(), 800.0f / 900.0f, 1e-5f);
  expectVec(c->screenToViewportPoint({1200, 450, 3}), {0.5f, 0.5f, 3});

  t.world.service<Screen>().setResolution(800, 450, true);
  // The rect is a fraction of the screen, so at 800 pixels wide the half runs from 400 to 800 and
  // its centre moves to 600.
  EXPECT_NEAR(c->worldToScreenPoint({0, 0, 10}).x, 600, 1e-2f);
}

TEST_F(CameraTest, ScreenRaysPassThroughThePointsTheyShow) {
  Camera* c = camera({2, 3, -5}, math::euler(10, 15, 0));
  for (const Vec3& target : {Vec3{2, 0, 10}, Vec3{-3, 4, 6}, Vec3{8, 1, 30}}) {
    Vec3 s = c->worldToScreenPoint(target);
    Ray r = c->screenPointToRay(s);
    const Vec3 toTarget = target - r.origin;
    EXPECT_NEAR(degreesBetween(r.direction, toTarget), 0, 0.01f);
  }
}

TEST_F(CameraTest, OrthographicRaysAreParallelAndSizesFixed) {
  Camera* c = camera({0, 10, 0}, math::euler(90, 0, 0));  // looking straight down
  c->orthographic = true;
  c->orthographicSize = 4;
  Ray a = c->viewportPointToRay({0, 0, 0}), b = c->viewportPointToRay({1, 1, 0});
  expectVec(a.direction, {0, -1, 0});
  expectVec(b.direction, {0, -1, 0});
  // Half the height is 4 and half the width 4 * 16/9 = 7.11, so opposite corners lie 2 * sqrt(16 +
  // 50.6) = 16.3 apart.
  EXPECT_NEAR(math::distance(a.origin, b.origin), 2 * std::sqrt(16.0f + 16 * (16.0f / 9) * (16.0f / 9)), 1e-3f);
  // Looking straight down, the top of the view points to +Z, and 4 units from the axis is exactly
  // the orthographic size: the top edge.
  EXPECT_NEAR(c->worldToViewportPoint({0, 0, 4}).y, 1, 1e-4f);
}

TEST_F(CameraTest, NonsenseSettingsStillGiveFiniteAnswers) {
  Camera* c = camera();
  // No opening angle, near beyond far and an empty rect: used as they stand, these lead to
  // divisions by zero.
  c->fieldOfView = 0;
  c->nearClipPlane = 50;
  c->farClipPlane = 1;
  c->rect = {0, 0, 0, 0};
  Ray r = c->viewportPointToRay({0.3f, 0.7f, 0});
  Vec3 v = c->worldToViewportPoint({1, 1, 5});
  for (float f : {r.origin.x, r.direction.x, r.direction.y, v.x, v.y, v.z, c->aspect()}) EXPECT_TRUE(std::isfinite(f));
}

TEST_F(CameraTest, MainIsTheTaggedOneAndAllAreInDepthOrder) {
  Camera* weapon = camera({}, math::identity(), "weapon");
  weapon->depth = 1;
  Camera* player = camera({}, math::identity(), "player");
  player->gameObject().setTag("MainCamera");
  Camera* death = camera({}, math::identity(), "death");
  death->depth = -1;
  EXPECT_EQ(Camera::main(t.world), player);
  // The cameras were created in the reverse of this order, so creation order alone cannot pass.
  EXPECT_EQ(Camera::allCameras(t.world), (std::vector<Camera*>{death, player, weapon}));

  // The tag is not enough: a disabled camera is not main, and no other enabled camera takes its
  // place.
  player->setEnabled(false);
  EXPECT_EQ(Camera::main(t.world), nullptr);
  death->gameObject().setActive(false);
  EXPECT_EQ(Camera::allCameras(t.world), (std::vector<Camera*>{weapon}));
  t.world.destroyImmediate(&weapon->gameObject());
  t.run(1);
  EXPECT_TRUE(Camera::allCameras(t.world).empty());
}

}  // namespace
}  // namespace rf
