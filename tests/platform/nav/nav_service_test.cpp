// Navigation in a world: the mesh built when a scene loads (and reused when it loads again),
// agents walking their objects round obstacles, direct position writes, unreachable and off-mesh
// destinations, a player walked in with its controller off, and the `nav` command.
#include "platform/nav/navigation.hpp"

#include "platform/console/console.hpp"
#include "platform/physics/physics_world_fixture.hpp"

#include <gtest/gtest.h>

namespace rf {
namespace {

using test::PhysicsWorldTest;

// A 40 x 40 floor, a tall box across x -2..2, z -5..5, a platform (x, z 10..14, 1.5 high) and a
// zombie standing at (-10, 0, 0) with its origin 1 m above its feet.
constexpr const char* kArena = R"({"objects": [
  {"name": "floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"name": "block", "position": [0, 1.5, 0], "components": [{"type": "BoxCollider", "size": [4, 3, 10]}]},
  {"name": "platform", "position": [12, 0.75, 12], "components": [{"type": "BoxCollider", "size": [4, 1.5, 4]}]},
  {"name": "zombi", "position": [-10, 1, 0], "components": [
    {"type": "NavMeshAgent", "speed": 6, "acceleration": 8, "angularSpeed": 300, "stoppingDistance": 1,
     "baseOffset": 1}]}
]})";

// Each test writes the arena to a scene file and loads it through the world, so the mesh comes
// from the scene's colliders and the agent is stepped with everything else. `zombie` and `agent`
// point into that loaded scene.
class NavigationService : public PhysicsWorldTest {
protected:
  void SetUp() override {
    // The file has to exist before the load, and the load before the lookups that fill the two
    // pointers.
    writeFile("scenes/arena.json", kArena);
    ASSERT_TRUE(world.loadSceneNow("arena"));
    zombie = world.find("zombi");
    ASSERT_NE(zombie, nullptr);
    agent = zombie->getComponent<NavMeshAgent>();
  }
  // Height is ignored because the object's origin rides 1 m above its feet; standing anywhere over
  // the footprint counts as crossing.
  static bool insideBlock(const Vec3& p) { return std::abs(p.x) < 2 && std::abs(p.z) < 5; }
  // Frames until the agent has stopped with nothing pending (or the limit); seconds taken.
  float runUntilStill(float limit, bool* crossed = nullptr) {
    float t = 0;
    for (; t < limit; t += kFrame) {
      world.step(kFrame);
      if (crossed && insideBlock(zombie->transform().position())) *crossed = true;
      // The agent starts at rest, so the first 0.2 s are not accepted as having stopped. If it
      // never settles, the loop ends at the limit and the caller's time check fails.
      if (t > 0.2f && !agent->pathPending() && agent->velocity() == Vec3(0)) break;
    }
    return t;
  }
  GameObject* zombie = nullptr;
  NavMeshAgent* agent = nullptr;
};

TEST_F(NavigationService, SceneLoadBuildsTheMeshAndReloadingReusesIt) {
  ASSERT_NE(navigation->mesh(), nullptr);
  EXPECT_GT(navigation->mesh()->polygonCount(), 4);
  EXPECT_FALSE(navigation->lastBuildWasCached());
  EXPECT_TRUE(log().contains("navigation mesh: "));
  const auto built = navigation->mesh()->data();
  ASSERT_TRUE(world.loadSceneNow("arena"));
  EXPECT_TRUE(navigation->lastBuildWasCached());
  // Compares the data handed out and not its content: the second load must receive the very same
  // built mesh.
  EXPECT_EQ(navigation->mesh()->data(), built) << "the same map costs no second build";
  EXPECT_TRUE(log().contains("(reused)"));
  auto onFloor = navigation->samplePosition({-10, 3, 3}, 4);
  ASSERT_TRUE(onFloor.has_value());
  EXPECT_NEAR(onFloor->position.y, 0, 0.25f);
}

TEST_F(NavigationService, AgentWalksItsObjectRoundTheBlockAndStopsShort) {
  ASSERT_TRUE(agent->setDestination({10, 0, 0}));
  bool crossed = false;
  const float t = runUntilStill(15, &crossed);
  EXPECT_LT(t, 10.0f);
  EXPECT_FALSE(crossed);
  const Vec3 p = zombie->transform().position();
  // Height is left out, since the origin sits about 1 m above the destination's y of 0.
  const float d = glm::length(Vec3(p.x - 10, 0, p.z));
  EXPECT_LE(d, 1.05f);
  EXPECT_GE(d, 0.7f) << "it stops at its stopping distance";
  EXPECT_NEAR(p.y, 1, 0.25f) << "its origin rides baseOffset above the floor";
  EXPECT_EQ(agent->velocity(), Vec3(0));
  const Vec3 facing = zombie->transform().forward();
  // The last leg runs from near the block's corner at (2.6, 5.6), or its mirror image, to (10, 0).
  // Its direction has an x part of 7.4 / 9.28, about 0.8.
  EXPECT_GT(facing.x, 0.5f) << "it faces the way it went: towards +x, off the block's corner";
  // No vertical part: the agent turns its object about the upright axis without tilting it.
  EXPECT_NEAR(facing.y, 0, 1e-4f);
}

TEST_F(NavigationService, WrittenPositionsStickAndTheAgentDoesNotPullBack) {
  agent->setDestination({10, 0, 0});
  runUntilStill(15);
  // A write from outside while the agent is at rest. The agent has to take it as its new place and
  // drop the old path, or the next steps would carry the object back.
  zombie->transform().setPosition({-15, 1, -15});
  for (int i = 0; i < 30; ++i) world.step(kFrame);
  EXPECT_NEAR(glm::length(zombie->transform().position() - Vec3(-15, 1, -15)), 0, 0.2f);
  EXPECT_FALSE(agent->hasPath());
  // Rewritten every frame, as a respawn does, it stays where it is put.
  for (int i = 0; i < 8; ++i) {
    zombie->transform().setPosition({15, 1, -15});
    world.step(kFrame);
  }
  EXPECT_NEAR(zombie->transform().position().x, 15, 0.2f);
}

TEST_F(NavigationService, TurningTheObjectKeepsThePathAndTheSpeed) {
  agent->setDestination({-10, 0, 15});
  for (int i = 0; i < 30; ++i) {
    // Turns 3 degrees further each frame, up to 87, against the heading the agent wants. The agent
    // must not mistake a changed rotation for a moved object, which would drop its path.
    zombie->transform().setRotation(math::euler(0, static_cast<float>(i) * 3, 0));  // game code aiming
    world.step(kFrame);
  }
  EXPECT_TRUE(agent->hasPath());
  // At 8 m/s^2 for the 0.6 s used below the speed would be about 4.8 m/s. Losing speed at each
  // turn would leave it far under 3.
  EXPECT_GT(glm::length(agent->velocity()), 3.0f) << "still accelerating along its path";
  EXPECT_GT(zombie->transform().position().z, 1.2f) << "about 8 / 2 x 0.6^2";
}

TEST_F(NavigationService, UnreachableDestinationEndsAtTheFootAndNothingHangs) {
  // With the scene's stopping distance of 1 it could halt about 3.6 m from the platform's centre,
  // beyond the 3.3 m checked below.
  agent->stoppingDistance = 0;
  agent->setDestination({12, 1.5f, 12});
  const float t = runUntilStill(20);
  EXPECT_LT(t, 19.0f);
  EXPECT_EQ(agent->pathStatus(), NavPathStatus::Partial);
  const Vec3 p = zombie->transform().position();
  // The origin is 1 m above the feet, so it is near 1 on the floor and would be near 2.5 on the
  // platform.
  EXPECT_LT(p.y, 1.3f) << "on the floor";
  EXPECT_LT(glm::length(Vec3(p.x - 12, 0, p.z - 12)), 3.3f);
}

TEST_F(NavigationService, SpeedAndAccelerationZeroHoldTheAgentExactlyStill) {
  agent->setDestination({-10, 0, 15});
  for (int i = 0; i < 40; ++i) world.step(kFrame);
  // It must really be moving first, or the zero velocity below would prove nothing.
  ASSERT_GT(glm::length(agent->velocity()), 0);
  agent->acceleration = 0;
  agent->speed = 0;
  // A destination at its own position, set after both limits are zero, must not cause even a tiny
  // shift; the final comparison is exact.
  agent->setDestination(zombie->transform().position());
  world.step(kFrame);
  EXPECT_EQ(agent->velocity(), Vec3(0));
  const Vec3 held = zombie->transform().position();
  for (int i = 0; i < 20; ++i) world.step(kFrame);
  EXPECT_EQ(zombie->transform().position(), held);
}

TEST_F(NavigationService, OffTheMeshDestinationsAreRefusedAndSaidOnce) {
  zombie->transform().setPosition({500, 400, 500});
  for (int i = 0; i < 5; ++i) {
    // The first refusal comes before any step, so the call itself has to notice where the object
    // now is.
    EXPECT_FALSE(agent->setDestination({0, 0, 0}));
    world.step(kFrame);
  }
  // Five refused calls, one line in the log.
  EXPECT_EQ(std::count_if(log().lines.begin(), log().lines.end(),
                          [](const std::string& l) { return l.find("not on a navigation mesh") != std::string::npos; }),
            1);
  EXPECT_NEAR(zombie->transform().position().y, 400, 1e-3f) << "left where it was put";
  zombie->transform().setPosition({-10, 1, 5});
  // Accepted straight after the write, again with no step between: being off the mesh is not a
  // lasting state.
  EXPECT_TRUE(agent->setDestination({-10, 0, 10}));
}

TEST_F(NavigationService, PlayerWalkedInWithItsControllerOffThenMovesByItself) {
  GameObject* p = world.createGameObject("player(Clone)");
  p->transform().setPosition({-15, 1.01f, -15});
  auto* cc = p->addComponent<CharacterController>();
  auto* walker = p->addComponent<NavMeshAgent>();
  walker->baseOffset = 1;
  walker->speed = 8;
  // Just one component may drive the object at a time, so the controller is off while the agent
  // walks it.
  cc->setEnabled(false);
  // Ends within 3 m of the goal or after 600 frames; the assertion that follows tells the two
  // apart.
  for (int i = 0; i < 600 && glm::length(p->transform().position() - Vec3(15, 1, -15)) > 3; ++i) {
    walker->setDestination({15, 0, -15});
    world.step(kFrame);
  }
  ASSERT_LT(glm::length(p->transform().position() - Vec3(15, 1, -15)), 3.0f);
  cc->setEnabled(true);
  for (int i = 0; i < 50; ++i) {
    // The walk ran along x, so the progress in z measured below comes from these moves. The small
    // downward part presses the controller onto the floor, which the grounded check relies on.
    cc->move(Vec3(0, -0.05f, 2 * kFrame));
    world.step(kFrame);
  }
  EXPECT_GT(p->transform().position().z, -14.0f) << "the controller moves it; the agent lets go";
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(NavigationService, NavCommandPrintsTheNearestPoint) {
  Console& console = world.service<Console>();
  ASSERT_TRUE(console.execute("nav -10 3 3"));
  EXPECT_TRUE(log().contains("nav: nearest point (-10.00, "));
  // Finding nothing is still a successful command: it returns true and reports the default reach
  // of 10. False is for bad arguments, such as the missing coordinate and the negative radius
  // below.
  ASSERT_TRUE(console.execute("nav 100 0 100"));
  EXPECT_TRUE(log().contains("nav: no walkable point within 10.00 of (100.00, 0.00, 100.00)"));
  // The floor's nearest corner is about 113 m away, within the 200 m given as the fourth argument.
  ASSERT_TRUE(console.execute("nav 100 0 100 200"));
  EXPECT_FALSE(console.execute("nav 1 2"));
  EXPECT_FALSE(console.execute("nav 1 2 3 -1"));
  // With the mesh taken away the command must still answer, and its message differs from the one
  // for a point out of reach.
  navigation->setMesh(nullptr);
  ASSERT_TRUE(console.execute("nav 0 0 0"));
  EXPECT_TRUE(log().contains("nav: no navigation mesh"));
}

}  // namespace
}  // namespace rf
