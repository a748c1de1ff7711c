#include "vehicle_fixture.hpp"

namespace rf::test {
namespace {

class HelicopterTest : public VehicleTest {
protected:
  // Up in the air, level and still, with the engine at the hover force.
  Heli airborne(float height = 30) {
    Heli h = helicopter({0, height, 0});
    h.flight->engineForce = h.flight->hoverForce;
    seconds(1);
    return h;
  }
  float climbRate(const Heli& h) const { return h.body->velocity().y; }
};

TEST_F(HelicopterTest, EngineForceAgainstHoverDecidesClimbHoverSinkAndFall) {
  struct Case {
    float share;  // of the hover force
    float minRate, maxRate;  // metres per second after three seconds
  } cases[] = {{1.3f, 3, 30}, {1.0f, -0.2f, 0.2f}, {0.7f, -30, -2}, {0.0f, -40, -12}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.share);
    Heli h = airborne(60);
    const float vy0 = climbRate(h);
    h.flight->engineForce = h.flight->hoverForce * k.share;
    seconds(3);
    EXPECT_GE(climbRate(h), k.minRate);
    EXPECT_LE(climbRate(h), k.maxRate);
    if (k.share == 1.0f) {
      EXPECT_GE(climbRate(h), vy0 - 1e-3f);  // no longer accelerating, only the air slowing it
    }
    EXPECT_LT(tilt(*h.root), 1);
    world.destroyImmediate(h.root);
  }
}

TEST_F(HelicopterTest, EngineForceIsHeldWithinItsRange) {
  Heli h = airborne();
  h.flight->engineForce = 1e9f;
  world.step(kStep);
  EXPECT_EQ(h.flight->engineForce, h.flight->maxEngineForce);
  h.flight->engineForce = -5;
  world.step(kStep);
  EXPECT_EQ(h.flight->engineForce, 0);
}

TEST_F(HelicopterTest, StickTiltsAndMovesItThenItLevelsItself) {
  Heli h = airborne();
  h.flight->setControls(0, 1);
  seconds(2);
  // Nose down, flying along +Z.
  EXPECT_NEAR(tilt(*h.root), h.flight->tiltAngle, 3);
  EXPECT_LT(h.root->transform().forward().y, -0.2f);
  EXPECT_GT(h.body->velocity().z, 3);
  h.flight->setControls(0, 0);
  seconds(3);
  EXPECT_LT(tilt(*h.root), 1.5f);
  EXPECT_NEAR(heading(*h.root), 0, 2);
}

TEST_F(HelicopterTest, TurnYawsTheWayAsked) {
  for (float turn : {1.0f, -1.0f}) {
    SCOPED_TRACE(turn);
    Heli h = airborne();
    h.flight->setControls(turn, 0);
    seconds(1);
    const float turned = heading(*h.root);
    EXPECT_GT(turned * turn, 30);
    EXPECT_LT(turned * turn, 120);
    world.destroyImmediate(h.root);
  }
}

TEST_F(HelicopterTest, ReportsLandedOnlyOnTheGround) {
  Heli h = helicopter();
  seconds(1);
  EXPECT_TRUE(h.flight->landed());
  EXPECT_LT(tilt(*h.root), 1);
  h.flight->engineForce = h.flight->hoverForce * 1.3f;
  seconds(2);
  EXPECT_FALSE(h.flight->landed());
  EXPECT_GT(h.root->transform().position().y, 2);
  // Engine off: it falls back and stands again.
  h.flight->engineForce = 0;
  seconds(4);
  EXPECT_TRUE(h.flight->landed());
  EXPECT_NEAR(h.root->transform().position().y, 0.2f, 0.1f);
}

// Parked and asleep it stops looking for the ground, but only while it stays where it looked.
TEST_F(HelicopterTest, ParkedAndAsleepItStillNoticesBeingMoved) {
  Heli h = helicopter();
  seconds(4);
  ASSERT_TRUE(h.body->isSleeping());
  EXPECT_TRUE(h.flight->landed());
  h.root->transform().setPosition(h.root->transform().position() + Vec3{0, 20, 0});
  world.step(kStep);
  world.step(kStep);
  EXPECT_FALSE(h.flight->landed());
  // Started while parked: it probes again as the rotor turns.
  Heli parked = helicopter({10, 0.2f, 0});
  seconds(4);
  ASSERT_TRUE(parked.body->isSleeping());
  parked.flight->engineForce = parked.flight->hoverForce * 1.3f;
  seconds(2);
  EXPECT_FALSE(parked.flight->landed());
  // Kinematic (another peer flies it): only its transform moves it.
  Heli copy = helicopter({-10, 0.2f, 0});
  copy.body->setKinematic(true);
  seconds(1);
  EXPECT_TRUE(copy.flight->landed());
  copy.root->transform().setPosition({-10, 20, 0});
  world.step(kStep);
  world.step(kStep);
  EXPECT_FALSE(copy.flight->landed());
}

TEST_F(HelicopterTest, DisabledOrKinematicItAppliesNothing) {
  Heli h = airborne();
  h.flight->engineForce = h.flight->maxEngineForce;
  h.flight->setEnabled(false);
  seconds(1);
  EXPECT_LT(climbRate(h), -5);  // only gravity
  h.flight->setEnabled(true);
  h.body->setKinematic(true);
  const Vec3 at = h.root->transform().position();
  seconds(1);
  EXPECT_EQ(h.root->transform().position(), at);
  h.body->setKinematic(false);
  seconds(2);
  EXPECT_GT(climbRate(h), 0);
  // Put away and brought back (a pool): it flies on with the engine it had.
  h.root->setActive(false);
  seconds(0.5f);
  h.root->setActive(true);
  seconds(1);
  EXPECT_GT(climbRate(h), 0);
  EXPECT_FALSE(h.flight->landed());
}

TEST_F(HelicopterTest, RotorSpinsAtItsSpeedAboutItsAxis) {
  struct Case {
    Vec3 axis;
    float speed;
  } cases[] = {{{0, 1, 0}, 360}, {{1, 0, 0}, -180}, {{0, 0, 2}, 720}};
  for (const Case& k : cases) {
    GameObject* blades = world.createGameObject("rotor");
    auto* rotor = blades->addComponent<HelicopterRotor>();
    rotor->axis = k.axis;
    rotor->speed = k.speed;
    seconds(0.2f);
    const Quat expected = math::angleAxis(k.speed * 0.2f, glm::normalize(k.axis));
    EXPECT_LT(math::angle(blades->transform().localRotation(), expected), 0.5f);
    rotor->setEnabled(false);
    const Quat held = blades->transform().localRotation();
    seconds(0.1f);
    EXPECT_EQ(blades->transform().localRotation(), held);
    world.destroyImmediate(blades);
  }
}

TEST_F(HelicopterTest, WorldTearsDownWithOneLandedAndOneFlying) {
  helicopter({10, 0.2f, 0});
  airborne(5).flight->setControls(0.5f, 0.5f);
  seconds(1);
}

}  // namespace
}  // namespace rf::test
