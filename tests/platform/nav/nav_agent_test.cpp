// Agents on the test arena: reaching a point behind an obstacle and stopping, unreachable
// destinations, acceleration and speed limits, pending paths, warping, following a moving target.
#include "platform/nav/nav_agent.hpp"

#include "platform/nav/nav_scene.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace rf {
namespace {

using namespace test;

// A 60 Hz step, so the loop counts below read as time: 30 updates are half a second, 60 are one
// second.
constexpr float kFrame = 1.0f / 60.0f;

// The mesh data is built once per suite and shared as const, while each test lays its own NavMesh
// over it. A test may therefore query and move agents freely without touching what the next one
// sees.
class Agents : public ::testing::Test {
protected:
  // Arrival inherits these hooks, so they run again for its suite. TearDownTestSuite must reset
  // the pointer between the two builds.
  static void SetUpTestSuite() { data_ = new std::shared_ptr<const NavMesh::Data>(buildNavMesh(arena(), {}).data); }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure here makes the framework skip the test body, so no test dereferences a null
    // mesh_.
    ASSERT_TRUE(*data_);
    mesh_ = std::make_unique<NavMesh>(*data_);
  }
  // Steps until the agent stops with its path done, or `seconds` pass; the time taken.
  static float runUntilStopped(NavAgent& a, float seconds, bool* crossedBox = nullptr) {
    float t = 0;
    for (; t < seconds; t += kFrame) {
      a.update(kFrame);
      if (crossedBox && insideBox(a.position())) *crossedBox = true;
      // An agent that has not started yet also has zero velocity. The 0.1 s floor, about seven
      // frames, keeps that standstill from counting as an arrival.
      if (!a.pathPending() && a.velocity() == Vec3(0) && t > 0.1f) break;
    }
    // When the limit runs out this is at least `seconds`, so a caller detects a timeout by
    // comparing the result with a smaller bound.
    return t;
  }
  static std::shared_ptr<const NavMesh::Data>* data_;
  // Agents are constructed from *mesh_. As locals of the test body they are gone before the
  // fixture releases it.
  std::unique_ptr<NavMesh> mesh_;
};
std::shared_ptr<const NavMesh::Data>* Agents::data_ = nullptr;

// The name becomes the suffix of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct ArrivalCase {
  const char* name;
  float stoppingDistance;
  bool autoBraking;
};

class Arrival : public Agents, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(Arrival, ReachesAPointBehindTheObstacleAndStopsWithinItsStoppingDistance) {
  NavAgent agent(*mesh_, {-10, 0, 0});
  agent.params.speed = 6;
  agent.params.acceleration = 8;
  agent.params.angularSpeed = 300;
  agent.params.stoppingDistance = GetParam().stoppingDistance;
  agent.params.autoBraking = GetParam().autoBraking;
  ASSERT_TRUE(agent.setDestination({10, 0, 0}));
  bool crossed = false;
  const float t = runUntilStopped(agent, 30, &crossed);
  // 23 m at 6 m/s is about 3.8 s, and speeding up at 8 m/s^2 takes another fraction of a second.
  // The bound is loose on purpose of timing but still well under the 30 s limit that a stuck agent
  // would reach.
  EXPECT_LT(t, 10.0f) << "about 23 m at 6 m/s";
  EXPECT_FALSE(crossed) << "it walked around the box";
  // The target borrows the agent's own height, so d is a purely horizontal distance and the small
  // offset of the mesh surface does not count.
  const float d = glm::length(agent.position() - Vec3(10, agent.position().y, 0));
  EXPECT_LE(d, GetParam().stoppingDistance + 0.05f);
  // With a stopping distance of 2 the two bounds accept 1.7 to 2.05 m. With 0 the lower bound is
  // negative and the upper one does the work.
  EXPECT_GE(d, GetParam().stoppingDistance - 0.3f) << "it stops at its distance, not at the point";
  EXPECT_EQ(agent.velocity(), Vec3(0)) << "exactly still";
  // The straight distance d can stand in for the path's length here because nothing lies between
  // the resting place and the target.
  EXPECT_NEAR(agent.remainingDistance(), d, 0.05f);
  EXPECT_EQ(agent.pathStatus(), NavPathStatus::Complete);
  for (int i = 0; i < 60; ++i) agent.update(kFrame);
  EXPECT_NEAR(glm::length(agent.position() - Vec3(10, agent.position().y, 0)), d, 1e-4f) << "and stays";
}

INSTANTIATE_TEST_SUITE_P(Stops, Arrival,
                         ::testing::Values(ArrivalCase{"at_the_point", 0, true}, ArrivalCase{"two_metres_short", 2, true},
                                           ArrivalCase{"without_braking", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Agents, UnreachableDestinationLeavesItWhereTheMeshEnds) {
  NavAgent agent(*mesh_, {-10, 0, 0});
  agent.params.speed = 8;
  agent.setDestination(kIslandTop);
  // The limit is 30 s and the check below asks for less than 29, so running out of time fails the
  // test.
  const float t = runUntilStopped(agent, 30);
  EXPECT_LT(t, 29.0f) << "it comes to rest instead of pushing forever";
  EXPECT_EQ(agent.pathStatus(), NavPathStatus::Partial);
  EXPECT_LT(agent.position().y, 0.3f);
  const Vec3 p = agent.position();
  // The platform reaches 2 m from its centre and the agent keeps 0.6 m off, so the middle of a
  // side is 2.6 m away and passes, while a corner at about 3.7 m would not.
  EXPECT_LT(glm::length(Vec3(p.x - 12, 0, p.z - 12)), 3.3f) << "at the platform's foot";
  EXPECT_FALSE(std::abs(p.x - 12) < 2.5f && std::abs(p.z - 12) < 2.5f);
}

TEST_F(Agents, DestinationFarFromAnyMeshGivesNoPathAndNoMotion) {
  NavAgent agent(*mesh_, {-10, 0, 0});
  // The outcome is read after an update, since a new destination stays pending until then.
  agent.setDestination({500, 0, 500});
  agent.update(kFrame);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.pathStatus(), NavPathStatus::Invalid);
  for (int i = 0; i < 30; ++i) agent.update(kFrame);
  EXPECT_NEAR(agent.position().x, -10, 1e-4f);
}

TEST_F(Agents, AccelerationAndSpeedBoundTheVelocity) {
  NavAgent agent(*mesh_, {-15, 0, -15});
  agent.params.speed = 6;
  agent.params.acceleration = 2;
  agent.setDestination({-15, 0, 15});
  // One second at 2 m/s^2 gives 2 m/s, still far below the speed limit of 6, so this measures
  // acceleration alone.
  for (int i = 0; i < 60; ++i) agent.update(kFrame);
  EXPECT_NEAR(glm::length(agent.velocity()), 2, 0.05f) << "2 m/s^2 for one second";
  // Four more seconds would give 10 m/s without the cap. The agent has then walked about 21 of its
  // 30 m (9 speeding up, 12 at full speed), so a longer loop would soon run into the end of the
  // path.
  for (int i = 0; i < 240; ++i) agent.update(kFrame);
  EXPECT_NEAR(glm::length(agent.velocity()), 6, 1e-3f) << "capped at its speed";
  EXPECT_NEAR(agent.velocity().z, 6, 0.05f);
  EXPECT_NEAR(agent.yaw(), 0, 1) << "it faces along +z";
  agent.params.speed = 0;
  agent.params.acceleration = 0;
  agent.update(kFrame);
  EXPECT_EQ(agent.velocity(), Vec3(0)) << "speed 0 stops it on the spot";
  const Vec3 here = agent.position();
  for (int i = 0; i < 30; ++i) agent.update(kFrame);
  EXPECT_EQ(agent.position(), here);
  // Speed comes back first, alone, to show that each limit holds by itself: with no acceleration
  // the velocity cannot leave zero.
  agent.params.speed = 6;
  agent.update(kFrame);
  EXPECT_EQ(agent.velocity(), Vec3(0)) << "acceleration 0: it cannot start again";
  // No destination is set again, so moving off here also shows that the path outlived the
  // standstill.
  agent.params.acceleration = 2;
  agent.update(kFrame);
  EXPECT_GT(glm::length(agent.velocity()), 0);
}

TEST_F(Agents, TurnsAtItsAngularSpeed) {
  NavAgent agent(*mesh_, {-15, 0, -15}, 0);
  agent.params.angularSpeed = 90;
  agent.params.acceleration = 100;
  agent.setDestination({-5, 0, -15});  // along +x: yaw 90
  // 90 degrees per second is 1.5 per frame, so 30 frames give 45. The tolerance of 2 allows for
  // one frame more or less.
  for (int i = 0; i < 30; ++i) agent.update(kFrame);
  EXPECT_NEAR(agent.yaw(), 45, 2) << "half a second at 90 degrees per second";
  // 70 frames could turn it 105 degrees, so ending at 90 shows that the turn stops at the target
  // heading without overshooting.
  for (int i = 0; i < 40; ++i) agent.update(kFrame);
  EXPECT_NEAR(agent.yaw(), 90, 1e-3f);
}

TEST_F(Agents, PathIsPendingUntilTheNextUpdateAndStoppedAgentsBrake) {
  NavAgent agent(*mesh_, {-15, 0, -15});
  agent.setDestination({-15, 0, 15});
  EXPECT_TRUE(agent.pathPending());
  // The length is unknown until the path is computed, and infinity keeps a "close enough"
  // comparison from succeeding too early.
  EXPECT_TRUE(std::isinf(agent.remainingDistance()));
  agent.update(kFrame);
  EXPECT_FALSE(agent.pathPending());
  EXPECT_TRUE(agent.hasPath());
  EXPECT_NEAR(agent.remainingDistance(), 30, 0.1f);
  for (int i = 0; i < 60; ++i) agent.update(kFrame);
  const float before = agent.remainingDistance();
  EXPECT_LT(before, 29.0f);
  agent.setStopped(true);
  // Two seconds give it time to brake to a full stop, after which position and velocity are
  // compared exactly.
  for (int i = 0; i < 120; ++i) agent.update(kFrame);
  EXPECT_EQ(agent.velocity(), Vec3(0));
  const Vec3 held = agent.position();
  agent.update(kFrame);
  EXPECT_EQ(agent.position(), held);
  agent.setStopped(false);
  for (int i = 0; i < 30; ++i) agent.update(kFrame);
  // The route runs straight along x = -15, so the distance from the held point equals what
  // remained there. Less than that means it resumed the old path without a new destination.
  EXPECT_LT(agent.remainingDistance(), glm::length(Vec3(-15, 0, 15) - held));
}

TEST_F(Agents, WarpMovesAtOnceAndOffTheMeshItRefusesDestinations) {
  NavAgent agent(*mesh_, {-15, 0, -15});
  agent.setDestination({15, 0, -15});
  for (int i = 0; i < 30; ++i) agent.update(kFrame);
  // The point is half a metre above the floor: a warp accepts a place near the mesh, not just one
  // exactly on it.
  ASSERT_TRUE(agent.warp({-15, 0.5f, 15}));
  EXPECT_NEAR(agent.position().z, 15, 1e-3f);
  EXPECT_FALSE(agent.hasPath()) << "a warp drops the path";
  EXPECT_EQ(agent.velocity(), Vec3(0));
  agent.update(kFrame);
  EXPECT_NEAR(agent.position().z, 15, 1e-3f) << "nothing pulls it back";
  // A warp that finds no mesh returns false but still moves the agent, as the exact position check
  // below shows.
  EXPECT_FALSE(agent.warp({500, 400, 500}));
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.setDestination({0, 0, 0}));
  agent.update(kFrame);
  EXPECT_EQ(agent.position(), Vec3(500, 400, 500)) << "off the mesh it leaves the position alone";
  EXPECT_TRUE(agent.warp({-15, 0, 15}));
  EXPECT_TRUE(agent.setDestination({-10, 0, 15}));
}

TEST_F(Agents, FollowsATargetThatMovesEveryFrame) {
  NavAgent chaser(*mesh_, {-15, 0, -15});
  chaser.params.speed = 6;
  chaser.params.acceleration = 20;
  chaser.params.stoppingDistance = 1;
  Vec3 target(-15, 0, 0);
  for (int i = 0; i < 600; ++i) {
    target.x = -15 + 25.0f * static_cast<float>(i) / 600.0f;  // walks +x at 2.5 m/s, past the box's side
    target.z = -8;
    // Setting the destination before each update means a new path request every frame. The agent
    // has to keep its motion across them, or it would never catch up.
    chaser.setDestination(target);
    chaser.update(kFrame);
    ASSERT_FALSE(insideBox(chaser.position()));
  }
  // 1 m of stopping distance plus half a metre of lag. The target ends near x = 9.96, beyond the
  // box, so the chaser has had to pass it.
  EXPECT_LT(glm::length(chaser.position() - Vec3(target.x, chaser.position().y, target.z)), 1.5f);
}

}  // namespace
}  // namespace rf
