// The character motor on the test level: ground, walls, steps, slopes, crouching, velocity,
// contact reports, triggers and overlaps.
#include "platform/physics/character_motor.hpp"

#include "platform/physics/physics_scene.hpp"

#include <gtest/gtest.h>

namespace rf {
namespace {

using test::PhysicsScene;

constexpr float kFrame = 1.0f / 60.0f;  // one frame at 60 Hz
constexpr float kStand = 1.0f;  // origin height above the floor for the default capsule (h 2, centre 0)

// The motor registers with the world of the base class, which is built before it and destroyed
// after it. The description sets a position and leaves the rest at its defaults, which the tests
// rely on as height 2 and radius 0.5.
struct MotorScene : PhysicsScene {
  CharacterMotor motor;
  explicit MotorScene(const Vec3& at = {0, kStand + 0.01f, 0}) : motor(world, desc(at)) {}
  static CharacterDesc desc(const Vec3& at) {
    CharacterDesc d;
    d.position = at;
    return d;
  }
  // Walks `frames` frames at `speed` along `dir` with the game's small downward push.
  void walk(const Vec3& dir, float speed, int frames) {
    // The push is 90 / 3600 = 0.025 m down per frame. It applies at speed 0 too, which is how
    // tests let the capsule settle for one frame before walking.
    for (int i = 0; i < frames; ++i) motor.move(dir * (speed * kFrame) + Vec3(0, -15 * 6 * kFrame * kFrame, 0), kFrame);
  }
};

TEST(CharacterMotor, GroundedOnTheFloorAndNotInTheAir) {
  MotorScene s;
  // The capsule starts 0.01 above the floor, so a 0.05 drop is enough to reach it.
  s.motor.move({0, -0.05f, 0}, kFrame);
  EXPECT_TRUE(s.motor.grounded());
  EXPECT_EQ(s.motor.flags(), kCollidedBelow);
  EXPECT_NEAR(s.motor.position().y, kStand + s.motor.skinWidth(), 0.005f);
  s.motor.setPosition({0, 5, 0});
  s.motor.move({0, -0.05f, 0}, kFrame);
  EXPECT_FALSE(s.motor.grounded());
  EXPECT_EQ(s.motor.flags(), kCollidedNone);
  // Falling from 5 m lands on the floor, not through it.
  for (int i = 0; i < 200 && !s.motor.grounded(); ++i) s.motor.move({0, -0.3f, 0}, kFrame);
  EXPECT_TRUE(s.motor.grounded());
  EXPECT_NEAR(s.motor.position().y, kStand + s.motor.skinWidth(), 0.005f);
}

TEST(CharacterMotor, StopsAtAWallAndSlidesAlongIt) {
  MotorScene s({3, kStand + 0.01f, 0});
  // Five metres of walking from x = 3 would end at 8, so the capsule is held against the wall for
  // most of the walk.
  s.walk({1, 0, 0}, 5, 60);
  EXPECT_NEAR(s.motor.position().x, 4.5f - 0.5f - s.motor.skinWidth(), 0.01f) << "the wall face is at x = 4.5";
  EXPECT_TRUE(s.motor.flags() & kCollidedSides);
  EXPECT_TRUE(s.motor.grounded());
  const float z0 = s.motor.position().z;
  // The diagonal walk is 2.5 m long, of which 2.5 * 0.707 = 1.77 m runs along z. Keeping more than
  // 1.5 m of that shows that the wall takes away just the part directed into it.
  s.walk(glm::normalize(Vec3(1, 0, 1)), 5, 30);
  EXPECT_NEAR(s.motor.position().x, 3.99f, 0.01f);
  EXPECT_GT(s.motor.position().z - z0, 1.5f) << "the part along the wall is kept";
  ASSERT_FALSE(s.motor.hits().empty());
  bool sawWall = false;
  for (const auto& h : s.motor.hits())
    if (h.collider.body == s.wall) {
      sawWall = true;
      EXPECT_NEAR(h.normal.x, -1, 1e-2f);
      EXPECT_NEAR(h.point.x, 4.5f, 1e-2f);
    }
  EXPECT_TRUE(sawWall);
}

TEST(CharacterMotor, VelocityIsTheActualDisplacementOverTime) {
  MotorScene s({3, kStand + 0.01f, 0});
  // This settles the capsule first, so that the next move starts on the ground and its downward
  // part is fully blocked.
  s.motor.move({0, -0.01f, 0}, kFrame);
  s.motor.move({0.05f, -0.01f, 0}, kFrame);
  // 0.05 m in 1/60 s is 3 m/s.
  EXPECT_NEAR(s.motor.velocity().x, 0.05f / kFrame, 1e-2f);
  EXPECT_NEAR(s.motor.velocity().y, 0, 1e-2f) << "the push into the floor did not happen";
  s.walk({1, 0, 0}, 5, 60);
  EXPECT_NEAR(glm::length(s.motor.velocity()), 0, 1e-2f) << "pressed against the wall it stands";
  // A zero time step has no meaningful speed, so the velocity must come out as zero and not as a
  // division by zero.
  s.motor.move({0.05f, 0, 0}, 0);
  EXPECT_EQ(s.motor.velocity(), Vec3(0));
}

// One ledge to walk at. The name becomes part of the test's name, so it has to be unique and made
// of letters, digits and underscores.
struct StepCase {
  const char* name;
  Vec3 start, dir;
  float stepOffset;
  bool climbs;
  float topHeight;  // surface height it ends on when it climbs
};

class Steps : public ::testing::TestWithParam<StepCase> {};

TEST_P(Steps, ClimbOnlyUpToTheStepOffset) {
  const StepCase& c = GetParam();
  MotorScene s(c.start);
  s.motor.setStepOffset(c.stepOffset);
  // A frame at zero speed puts the feet on the floor before the walk begins.
  s.walk(c.dir, 0, 1);
  // The walk is at most 6 m. From z = -1 that ends near -7, still on the low step, and from z =
  // -10 near -16, the far edge of the high block. A longer walk could drop off the top and spoil
  // the height check.
  s.walk(c.dir, 4, 90);
  const float feet = s.motor.position().y - kStand - s.motor.skinWidth();
  if (c.climbs) {
    EXPECT_NEAR(feet, c.topHeight, 0.02f);
    EXPECT_TRUE(s.motor.grounded());
  } else {
    EXPECT_NEAR(feet, 0, 0.02f);
  }
}

// The low step (0.25 high) spans z -8..-4, the high block (0.6) z -16..-12; both x -3..3.
INSTANTIATE_TEST_SUITE_P(
    Ledges, Steps,
    ::testing::Values(StepCase{"low_step_climbed", {0, kStand + 0.01f, -1}, {0, 0, -1}, 0.3f, true, 0.25f},
                      StepCase{"low_step_without_offset", {0, kStand + 0.01f, -1}, {0, 0, -1}, 0, false, 0},
                      StepCase{"high_block_refused", {0, kStand + 0.01f, -10}, {0, 0, -1}, 0.3f, false, 0},
                      StepCase{"high_block_with_big_offset", {0, kStand + 0.01f, -10}, {0, 0, -1}, 0.7f, true, 0.6f}),
    [](const auto& info) { return std::string(info.param.name); });

// A low step under a ceiling: climbed only when the head has room to rise by the step.
TEST(CharacterMotor, StepUnderACeilingNeedsRoomAbove) {
  struct Case {
    float ceiling;  // underside height
    bool climbs;
  };
  // Climbing 0.25 lifts the head of the 2 m capsule to about 2.26. The first two ceilings leave
  // room to stand but not to rise, while 2.5 leaves room for both.
  for (const Case c : {Case{2.015f, false}, Case{2.04f, false}, Case{2.5f, true}}) {
    MotorScene s({30, kStand + 0.01f, 0});
    s.staticBox({30, 0.125f, 5}, {2, 0.125f, 2});          // 0.25 high, z 3..7
    // staticBox takes half sizes, so a centre 0.5 above the ceiling height puts the underside
    // exactly at that height. In z it covers -3 to 9.
    s.staticBox({30, c.ceiling + 0.5f, 3}, {3, 0.5f, 6});  // over the start and the step
    s.walk({0, 0, 1}, 0, 1);
    // Four metres of walking reaches about z = 4 when the step is climbed. When it is refused, the
    // capsule must stop before the step's face at z = 3.
    s.walk({0, 0, 1}, 4, 60);
    const float feet = s.motor.position().y - kStand - s.motor.skinWidth();
    if (c.climbs) {
      EXPECT_NEAR(feet, 0.25f, 0.02f) << c.ceiling;
      EXPECT_GT(s.motor.position().z, 3.5f) << c.ceiling;
    } else {
      EXPECT_NEAR(feet, 0, 0.02f) << c.ceiling;
      EXPECT_LT(s.motor.position().z, 3.0f) << c.ceiling;
    }
  }
}

TEST(CharacterMotor, WalksDownAStepStayingGrounded) {
  // It starts on top of the low step, 0.25 plus a small gap above the floor, and walks towards the
  // edge at z = -4.
  MotorScene s({0, kStand + 0.26f, -6});
  s.walk({0, 0, 1}, 0, 1);
  ASSERT_TRUE(s.motor.grounded());
  for (int i = 0; i < 60; ++i) {
    // One frame at a time, so that a single airborne frame at the edge shows up. The push is 0.025
    // a frame, a tenth of the drop.
    s.walk({0, 0, 1}, 4, 1);
    EXPECT_TRUE(s.motor.grounded()) << "frame " << i;
  }
  EXPECT_NEAR(s.motor.position().y, kStand + 0.01f, 0.02f);
}

TEST(CharacterMotor, WalksUpAWalkableRampAndDownAgain) {
  // The 30 degree ramp at z = 20 rises from x = -10 towards -x.
  MotorScene s({-7, kStand + 0.01f, 20});
  s.walk({-1, 0, 0}, 4, 1);
  s.walk({-1, 0, 0}, 4, 75);  // about 5 m
  const float x = s.motor.position().x;
  const float surface = (-10 - x) * std::tan(glm::radians(30.0f));
  // The surface formula holds only on the ramp, so the test stops here if the walk did not get far
  // enough up.
  ASSERT_LT(x, -10.5f);
  EXPECT_TRUE(s.motor.grounded());
  // On a slope the capsule's round bottom rests above the surface point below its centre.
  const float lift = 0.5f / std::cos(glm::radians(30.0f)) - 0.5f;
  // The lift is 0.5 / cos 30 - 0.5, about 0.077. Without it the expected height would be too low
  // by more than the 0.03 tolerance.
  EXPECT_NEAR(s.motor.position().y - kStand - s.motor.skinWidth(), surface + lift, 0.03f);
  int airborne = 0;
  // Four metres at full speed also carries it over the foot of the ramp at x = -10, so the change
  // from slope to floor is covered as well.
  for (int i = 0; i < 60; ++i) {
    s.walk({1, 0, 0}, 4, 1);
    airborne += !s.motor.grounded();
  }
  EXPECT_EQ(airborne, 0) << "walking down keeps to the slope";
}

TEST(CharacterMotor, SteepRampBlocksAndIsNotGround) {
  // The 60 degree ramp at z = -20 rises from x = -10 towards -x.
  MotorScene s({-7, kStand + 0.01f, -20});
  s.walk({-1, 0, 0}, 4, 120);
  EXPECT_LT(s.motor.position().y - kStand, 0.3f) << "no climbing past the step offset";
  // Dropped onto the steep face it is not grounded and slides down.
  s.motor.setPosition({-12, 5, -20});
  float lastY = 5;
  int grounded = 0;
  for (int i = 0; i < 60; ++i) {
    // The move is straight down, so any change in x comes from sliding along the face.
    s.motor.move({0, -0.1f, 0}, kFrame);
    grounded += s.motor.grounded();
    lastY = s.motor.position().y;
  }
  EXPECT_LT(lastY, 2.0f);
  EXPECT_GT(s.motor.position().x, -11.0f) << "pushed off the slope towards its foot";
  // Some grounded frames are allowed, since the slide may end on the floor. Being grounded on
  // every frame would mean that the steep face counts as ground.
  EXPECT_LT(grounded, 60);
}

TEST(CharacterMotor, CrouchingKeepsTheFeetWhereTheyAre) {
  MotorScene s;
  s.motor.move({0, -0.05f, 0}, kFrame);
  const float feet = s.motor.position().y - 1;
  // No move follows before the check: setHeight itself lowers the origin by half of the lost
  // height.
  s.motor.setHeight(1);
  EXPECT_NEAR(s.motor.position().y - 0.5f, feet, 1e-5f);
  s.motor.move({0, -0.05f, 0}, kFrame);
  EXPECT_TRUE(s.motor.grounded());
  EXPECT_NEAR(s.motor.position().y - 0.5f, feet, 0.005f);
  for (float h = 1.1f; h <= 2.0f; h += 0.1f) s.motor.setHeight(h);  // as the tween stands it up
  // The loop's float sum may stop just short of 2 or step over it, so the final height is set
  // exactly.
  s.motor.setHeight(2);
  EXPECT_FLOAT_EQ(s.motor.height(), 2);
  s.motor.move({0, -0.05f, 0}, kFrame);
  EXPECT_NEAR(s.motor.position().y - 1, feet, 0.005f);
  EXPECT_TRUE(s.motor.grounded());
}

TEST(CharacterMotor, CrouchedFitsUnderALowCeiling) {
  MotorScene s({30, kStand + 0.01f, 0});
  s.staticBox({30, 1.5f + 0.5f, 5}, {2, 0.5f, 2});  // underside at 1.5 m, z 3..7
  s.walk({0, 0, 1}, 4, 60);
  EXPECT_LT(s.motor.position().z, 3.0f) << "standing it is blocked";
  // The underside at 1.5 m meets the standing capsule about where its side turns into the round
  // top, so the contact may count as a side or as a ceiling.
  EXPECT_TRUE(s.motor.flags() & (kCollidedSides | kCollidedAbove));
  s.motor.setHeight(1);
  // Another 4 m brings it past z = 5 but leaves it under the box, which ends at 7. The upward move
  // below needs that ceiling overhead.
  s.walk({0, 0, 1}, 4, 60);
  EXPECT_GT(s.motor.position().z, 5.0f) << "crouched it passes";
  s.motor.move({0, 0.5f, 0}, kFrame);
  EXPECT_TRUE(s.motor.flags() & kCollidedAbove);
}

TEST(CharacterMotor, TriggersSeeTheMotorAfterAPhysicsStep) {
  MotorScene s({0, kStand + 0.01f, 5});
  s.world.step(kFrame);
  EXPECT_TRUE(s.world.contactEvents().empty());
  // The walk ends near z = 10, inside the trigger. Moving alone does not produce the event, so a
  // world step follows, and one step gives one enter.
  s.walk({0, 0, 1}, 5, 60);
  s.world.step(kFrame);
  ASSERT_EQ(s.world.contactEvents().size(), 1u);
  EXPECT_EQ(s.world.contactEvents()[0].kind, ContactKind::TriggerEnter);
  EXPECT_EQ(s.world.contactEvents()[0].a.body, s.trigger);
  EXPECT_EQ(s.world.contactEvents()[0].b.body, s.motor.body());
  EXPECT_GT(s.motor.position().z, 9.0f) << "the trigger did not block it";
}

TEST(CharacterMotor, IsHitByRaysAndIgnoresItsOwnCapsuleInSweeps) {
  MotorScene s({30, kStand + 0.01f, 0});
  auto hit = s.world.raycast({30, 1, -5}, {0, 0, 1}, 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider.body, s.motor.body());
  s.motor.setLayer(2);
  EXPECT_FALSE(s.world.raycast({30, 1, -5}, {0, 0, 1}, 10).has_value()) << "layer 2 is skipped by shots";
  // If its own capsule stopped the sweep it would stay at z = 0. The free walk is 5 * 10 / 60 =
  // 0.83 m.
  s.walk({0, 0, 1}, 5, 10);
  EXPECT_GT(s.motor.position().z, 0.5f);
}

TEST(CharacterMotor, PushedOutWhenPlacedInsideAWall) {
  MotorScene s({4.6f, kStand + 0.01f, 0});  // half inside the wall (face at x = 4.5)
  // The move has no sideways part, so the change in x is entirely the push out of the wall.
  s.motor.move({0, -0.02f, 0}, kFrame);
  EXPECT_LT(s.motor.position().x, 4.5f - 0.5f + 1e-3f);
  EXPECT_TRUE(s.motor.grounded());
}

TEST(CharacterMotor, DisabledDoesNotMoveAndLeavesTheWorld) {
  MotorScene s({30, kStand + 0.01f, 0});
  s.motor.setEnabled(false);
  EXPECT_EQ(s.motor.move({1, 0, 0}, kFrame), kCollidedNone);
  EXPECT_NEAR(s.motor.position().x, 30, 1e-6f);
  EXPECT_FALSE(s.world.raycast({30, 1, -5}, {0, 0, 1}, 10).has_value());
  s.motor.setPosition({31, kStand + 0.01f, 0});  // teleports still apply while disabled
  s.motor.setEnabled(true);
  s.motor.move({0, -0.02f, 0}, kFrame);
  EXPECT_NEAR(s.motor.position().x, 31, 1e-6f);
  EXPECT_TRUE(s.motor.grounded());
}

TEST(CharacterMotor, CharactersBlockEachOther) {
  MotorScene s({30, kStand + 0.01f, 0});
  CharacterDesc other;
  other.position = {30, kStand + 0.01f, 3};
  // The second motor is declared after the scene, so it is destroyed before the world it lives in.
  CharacterMotor b(s.world, other);
  s.walk({0, 0, 1}, 5, 60);
  // The centres stay two radii apart, 0.5 + 0.5, plus the moving character's skin.
  EXPECT_NEAR(s.motor.position().z, 3 - 1 - s.motor.skinWidth(), 0.02f);
  bool sawOther = false;
  for (const auto& h : s.motor.hits()) sawOther |= h.collider.body == b.body();
  EXPECT_TRUE(sawOther);
}

TEST(CharacterMotor, BadInputChangesNothing) {
  MotorScene s;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vec3 before = s.motor.position();
  s.motor.move({nan, 0, 0}, kFrame);
  s.motor.setPosition({0, nan, 0});
  s.motor.setHeight(nan);
  s.motor.setHeight(-4);
  s.motor.setRadius(0);
  // The comparison is exact: the refused calls may not even settle the capsule onto the floor.
  EXPECT_EQ(s.motor.position(), before);
  EXPECT_FLOAT_EQ(s.motor.height(), 2);
  EXPECT_FLOAT_EQ(s.motor.radius(), 0.5f);
  s.motor.move({0.1f, 0, 0}, nan);
  EXPECT_EQ(s.motor.velocity(), Vec3(0));
}

}  // namespace
}  // namespace rf
