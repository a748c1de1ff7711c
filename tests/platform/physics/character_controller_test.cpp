// The character controller component: moving its object, direct position writes, contact
// reports with the collider's tag, triggers, crouching, disabling, and a player-like object with
// a rigid body and a child trigger.
#include "platform/physics/character_controller.hpp"

#include "platform/physics/physics_world_fixture.hpp"

#include <gtest/gtest.h>

namespace rf {
namespace {

using test::ContactLog;
using test::PhysicsWorldTest;

// player() has to run before walk(): it is what sets cc, which stays null until then. Each test
// also lays its own floor first.
class Controller : public PhysicsWorldTest {
protected:
  // The player's layout: origin at the capsule's centre, 2 m tall, standing on the floor.
  GameObject* player(const Vec3& at = {0, 1.01f, 0}) {
    GameObject* go = world.createGameObject("player(Clone)");
    go->transform().setPosition(at);
    cc = go->addComponent<CharacterController>();
    return go;
  }
  // A frame of the movement code: horizontal speed plus the small downward push.
  void walk(const Vec3& velocity, int n = 1) {
    for (int i = 0; i < n; ++i) {
      // The push is a speed, 90 * kFrame, and the outer factor turns it into a distance. With the
      // 0.02 s frame that the distances here imply, that is 1.8 m/s, or 0.036 m down per frame.
      // The world steps after each move so that triggers get a chance to notice the new place.
      cc->move((velocity + Vec3(0, -15 * 6 * kFrame, 0)) * kFrame);
      world.step(kFrame);
    }
  }
  CharacterController* cc = nullptr;
};

TEST_F(Controller, MovesItsObjectAndIsGroundedOnTheFloor) {
  floor();
  GameObject* p = player();
  walk({5, 0, 0}, 50);
  EXPECT_NEAR(p->transform().position().x, 5, 0.02f);
  // Half the 2 m height, plus the skin the controller keeps between itself and the floor.
  EXPECT_NEAR(p->transform().position().y, 1 + cc->skinWidth, 0.01f);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(cc->velocity().x, 5, 0.05f);
  p->transform().setPosition({0, 20, 0});
  // No world step lies between the write and this move, so the move itself must pick up the new
  // transform: 20 - 0.01 = 19.99.
  cc->move({0, -0.01f, 0});
  EXPECT_FALSE(cc->isGrounded()) << "the written position took effect: it is in the air";
  EXPECT_NEAR(p->transform().position().y, 19.99f, 1e-3f);
}

TEST_F(Controller, ReportsTheCollidersItTouchesWithTheirTags) {
  floor()->setTag("concreto");
  GameObject* wall = box("wall", {3, 1, 0}, {1, 4, 4});
  wall->setTag("metal");
  GameObject* p = player();
  auto* log = p->addComponent<ContactLog>();
  // Unhindered this would cover 4 m, well past the wall's near face at 3 - 0.5 = 2.5, so the walk
  // ends pressed against it while still touching the floor.
  walk({5, 0, 0}, 40);
  ASSERT_FALSE(log->controllerHits.empty());
  bool floorSeen = false, wallSeen = false;
  for (const auto& h : log->controllerHits) {
    EXPECT_EQ(h.controller, cc);
    if (h.gameObject().compareTag("concreto")) {
      floorSeen = true;
      EXPECT_LE(h.point.y, p->transform().position().y - 1 + 0.2f) << "at the feet";
    }
    if (h.gameObject().compareTag("metal")) {
      wallSeen = true;
      EXPECT_NEAR(h.normal.x, -1, 0.01f);
      EXPECT_NEAR(h.moveDirection.x, 1, 0.01f);
    }
  }
  EXPECT_TRUE(floorSeen);
  EXPECT_TRUE(wallSeen);
  EXPECT_NEAR(p->transform().position().x, 2.5f - 0.5f - cc->skinWidth, 0.02f);
}

TEST_F(Controller, EntersTriggersAndLeavesSilentlyWhenDisabledInside) {
  floor();
  GameObject* zone = box("zonaSegura", {0, 1, 6}, {3, 3, 3}, true);
  auto* zoneLog = zone->addComponent<ContactLog>();
  GameObject* p = player();
  auto* mine = p->addComponent<ContactLog>();
  walk({0, 0, 5}, 60);  // 6 m: into the zone (z 4.5 to 7.5)
  EXPECT_EQ(zoneLog->count("enter player(Clone)"), 1);
  EXPECT_EQ(mine->count("enter zonaSegura"), 1);
  EXPECT_GE(mine->count("stay zonaSegura"), 2);
  // Counts run over the whole test. Being disabled inside adds no exit, and being enabled again
  // adds a second enter, so the single exit at the end comes from really walking out past z 7.5.
  cc->setEnabled(false);
  frames(3);
  EXPECT_EQ(mine->count("exit zonaSegura"), 0);
  EXPECT_EQ(cc->move({1, 0, 0}), kCollidedNone);
  EXPECT_TRUE(log().contains("CharacterController.move called on the inactive controller of 'player(Clone)'"));
  cc->setEnabled(true);
  frames(1);
  EXPECT_EQ(mine->count("enter zonaSegura"), 2);
  walk({0, 0, 8}, 40);
  EXPECT_EQ(mine->count("exit zonaSegura"), 1);
}

TEST_F(Controller, HeightChangesKeepTheFeetOnTheFloor) {
  floor();
  GameObject* p = player();
  walk({0, 0, 0}, 2);
  const float feet = p->transform().position().y - 1;
  // The call shifts the object at once, before any move: half of the lost metre, 0.5, comes off
  // the origin so that the feet stay put.
  cc->setHeight(1);
  EXPECT_NEAR(p->transform().position().y - 0.5f, feet, 1e-4f) << "crouched: the object came down 0.5";
  walk({0, 0, 0}, 2);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(p->transform().position().y - 0.5f, feet, 0.01f);
  for (float h = 1.1f; h < 2.0f; h += 0.1f) {  // the stand-up animation, a frame at a time
    // Here the field is written directly instead of through setHeight, and the feet must still be
    // on the floor once the following moves have run.
    cc->height = h;
    walk({0, 0, 0}, 1);
  }
  // Adding 0.1 repeatedly is inexact in floats, so the full height is written outright.
  cc->height = 2;
  walk({0, 0, 0}, 2);
  EXPECT_NEAR(p->transform().position().y - 1, feet, 0.01f);
  EXPECT_FLOAT_EQ(cc->height, 2);
}

TEST_F(Controller, PlayerRootRoutesItsChildTriggersContacts) {
  floor();
  GameObject* p = player();
  p->addComponent<Rigidbody>()->setKinematic(true);
  auto* rootLog = p->addComponent<ContactLog>();
  box("colisionadorZombis", {0, 1, 0}, {1.5f, 2, 1.5f}, true, &p->transform());
  GameObject* pickup = box("colisionadorJugador", {0, 0.5f, 5}, {0.5f, 0.5f, 0.5f}, true);
  walk({0, 0, 5}, 50);
  EXPECT_GE(rootLog->count("enter colisionadorJugador"), 1) << "from the capsule or the child trigger";
  // The child trigger never touches its own player.
  EXPECT_EQ(rootLog->count("enter player(Clone)"), 0);
  EXPECT_EQ(rootLog->count("enter colisionadorZombis"), 0);
  (void)pickup;
}

TEST_F(Controller, ExplosionOverlapsListTheControllerByItsObjectsName) {
  floor();
  player({0, 1.01f, 4});
  frames(1);
  auto found = physics->overlapSphere({0, 1, 0}, 5);
  bool seen = false;
  for (Collider* c : found) seen |= c->gameObject().name() == "player(Clone)" && c == cc;
  EXPECT_TRUE(seen);
  EXPECT_FALSE(physics->raycast({0, 1, 0}, {0, 0, 1}, 10, kAllLayers) == std::nullopt);
}

TEST_F(Controller, StepsAndSlopesComeFromItsFields) {
  floor();
  box("step", {0, 0.2f, 4}, {4, 0.4f, 4});
  GameObject* p = player();
  cc->stepOffset = 0.3f;
  // The step's front face is at z = 2 and the walk would cover 3.2 m, so staying short of 2 means
  // it was blocked.
  walk({0, 0, 4}, 40);
  EXPECT_LT(p->transform().position().z, 2.0f) << "a 0.4 step is above a 0.3 offset";
  cc->stepOffset = 0.5f;
  walk({0, 0, 4}, 40);
  EXPECT_NEAR(p->transform().position().y - 1 - cc->skinWidth, 0.4f, 0.02f) << "and below a 0.5 one";
}

}  // namespace
}  // namespace rf
