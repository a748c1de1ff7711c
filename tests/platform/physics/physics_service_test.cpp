// The physics service in a world: bodies from components and scene data, write-back, trigger and
// collision callbacks (order, routing, disabling inside), layers, queries in component terms,
// runtime changes, explosions, mesh assets and the `ray` command.
#include "platform/physics/physics.hpp"

#include "platform/console/console.hpp"
#include "platform/physics/mesh_file.hpp"
#include "platform/physics/physics_world_fixture.hpp"

#include <gtest/gtest.h>

namespace rf {
namespace {

using test::ContactLog;
using test::PhysicsWorldTest;

// Adds two builders to the shared fixture: a dynamic body whose only collider sits on a child, and
// a kinematic body with its collider on the same object. The tests differ mainly in which of those
// two objects a callback or hit should name.
class PhysicsService : public PhysicsWorldTest {
protected:
  // A body with a collider on a child, like a grenade: root "granada" (rigid body), child
  // "granadaMesh" (box).
  GameObject* grenade(const Vec3& at) {
    GameObject* root = world.createGameObject("granada");
    root->transform().setPosition(at);
    root->addComponent<Rigidbody>();
    // The box is given the same world position as the root, so the two centres coincide and the
    // root's resting height is half the box's height, 0.1.
    box("granadaMesh", at, {0.2f, 0.2f, 0.2f}, false, &root->transform());
    return root;
  }
  // A kinematic mover with a box, for trigger tests.
  GameObject* mover(const std::string& name, const Vec3& at, int layer = 0) {
    GameObject* go = world.createGameObject(name);
    go->setLayer(layer);
    go->transform().setPosition(at);
    // Kinematic keeps gravity from moving it, so it stays wherever a test writes its transform.
    go->addComponent<Rigidbody>()->setKinematic(true);
    go->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    return go;
  }
};

TEST_F(PhysicsService, RigidBodyFallsRestsAndItsObjectFollows) {
  floor();
  GameObject* ball = world.createGameObject("ball");
  ball->transform().setPosition({3, 5, 0});
  ball->addComponent<SphereCollider>();
  auto* rb = ball->addComponent<Rigidbody>();
  // A short run first shows that the fall has begun. The long one then lets the ball settle with
  // its centre one radius, 0.5, above the floor at y = 0.
  frames(10);
  EXPECT_LT(ball->transform().position().y, 5.0f);
  frames(200);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(glm::length(rb->velocity()), 0, 0.05f);
}

TEST_F(PhysicsService, ChildCollidersMoveWithTheirRigidBody) {
  floor();
  GameObject* root = grenade({0, 3, 0});
  frames(150);
  // The root has no collider, so it can stop at 0.1 only if the child's box acts as the body's
  // shape.
  EXPECT_NEAR(root->transform().position().y, 0.1f, 0.03f) << "the child's box rests on the floor";
  EXPECT_NEAR(root->transform().find("granadaMesh")->position().y, 0.1f, 0.03f);
}

TEST_F(PhysicsService, BodiesFarOutOnTheMapLandOnceAndFallAsleep) {
  // At map coordinates the rounding of world positions must not pass for a moved child collider
  // (that would rebuild the body every step and keep it awake).
  box("far floor", {900, -0.5f, 900}, {20, 1, 20});
  GameObject* root = world.createGameObject("crate");
  // The uneven position, angle and child offset make the child's world position inexact. Near 900
  // neighbouring floats are about 0.00006 apart, so a position worked out from the parent need not
  // match the stored one bit for bit.
  root->transform().setPositionAndRotation({900.3f, 2, 900.7f}, math::euler(0, 37, 0));
  root->addComponent<Rigidbody>();
  GameObject* part = world.createGameObject("part", &root->transform());
  part->transform().setLocalPosition({0.37f, 0.25f, -0.41f});
  part->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  auto* log = root->addComponent<ContactLog>();
  frames(300);
  // Exactly one landing is expected over the whole run, and the body must be asleep at the end,
  // which it could not be if it were rebuilt every step.
  EXPECT_EQ(log->count("collision far floor"), 1);
  EXPECT_TRUE(root->getComponent<Rigidbody>()->isSleeping());
}

TEST_F(PhysicsService, ARigidBodyAddedLaterTakesOverItsCollidersAndGivesThemBack) {
  floor();
  // With a collider and no Rigidbody the box must hang at y = 3 although nothing supports it.
  GameObject* crate = box("crate", {0, 3, 0}, {1, 1, 1});
  frames(20);
  EXPECT_NEAR(crate->transform().position().y, 3, 1e-5f) << "a lone collider is static";
  auto* rb = crate->addComponent<Rigidbody>();
  frames(150);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
  // Removing the component at once must hand the collider back to a static body. The crate is
  // lying at 0.5 by then, so it is lifted to 3 again to show that it no longer falls.
  world.destroyImmediate(rb);
  crate->transform().setPosition({0, 3, 0});
  frames(20);
  EXPECT_NEAR(crate->transform().position().y, 3, 1e-5f) << "static again";
  // Staying in place would also fit a collider that had vanished from physics, so a ray confirms
  // that it is still there and still belongs to the crate.
  auto hit = physics->raycast({0, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(&hit->collider->gameObject(), crate);
}

TEST_F(PhysicsService, SceneDataMakesBodiesAndBadFieldsAreRefused) {
  writeFile("scenes/arena.json", R"({"objects": [
    {"name": "floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"name": "crate", "position": [0, 4, 0], "components": [
      {"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "Rigidbody", "mass": 5}]},
    {"name": "zone", "position": [8, 1, 0], "components": [{"type": "SphereCollider", "radius": 2, "isTrigger": true}]}
  ]})");
  // ASSERT stops the test here if the scene fails to load, since everything below depends on its
  // objects.
  ASSERT_TRUE(world.loadSceneNow("arena"));
  frames(150);
  GameObject* crate = world.find("crate");
  ASSERT_NE(crate, nullptr);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
  EXPECT_FLOAT_EQ(crate->getComponent<Rigidbody>()->mass, 5);
  // The ray runs straight through the zone's centre, so the miss can come only from isTrigger
  // having been read from the scene data.
  EXPECT_FALSE(physics->raycast({8, 1, -5}, {0, 0, 1}, 10).has_value()) << "the zone is a trigger";

  writeFile("scenes/broken.json", R"({"objects": [
    {"name": "wall", "components": [{"type": "BoxCollider", "size": "big"}]}]})");
  // A string where a vector belongs fails the whole load, and the log has to name both the field
  // and the object so that the scene's author can find it.
  EXPECT_FALSE(world.loadSceneNow("broken"));
  EXPECT_TRUE(log().contains("size"));
  EXPECT_TRUE(log().contains("wall"));
}

TEST_F(PhysicsService, TriggerCallbacksReachBothObjectsAndTheRigidBodyRootBeforeFixedUpdate) {
  GameObject* zone = box("zone", {0, 1, 10}, {2, 2, 2}, true);
  auto* zoneLog = zone->addComponent<ContactLog>();
  GameObject* player = world.createGameObject("player");
  // The player itself has no collider. Whatever its log hears has come up from the sensor on its
  // child.
  player->addComponent<Rigidbody>()->setKinematic(true);
  auto* rootLog = player->addComponent<ContactLog>();
  rootLog->noteFixed = true;
  // The sensor is a trigger too, so this also covers two triggers meeting each other.
  GameObject* sensor = box("sensor", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, true, &player->transform());
  auto* sensorLog = sensor->addComponent<ContactLog>();
  frames(1);
  // The first frame already noted its own "fixed", so the log is emptied to leave only the lines
  // of the frame in which the contact begins.
  rootLog->lines.clear();
  // Only the root is moved. The sensor keeps its offset of 1 in y and lands at (0, 1, 10), the
  // centre of the zone.
  player->transform().setPosition({0, 0, 10});
  frames(1);
  EXPECT_EQ(zoneLog->lines, std::vector<std::string>{"enter sensor"});
  EXPECT_EQ(sensorLog->lines, std::vector<std::string>{"enter zone"});
  EXPECT_EQ(rootLog->lines, (std::vector<std::string>{"enter zone", "fixed"}))
      << "the child's contact reaches the rigid body's object, before FixedUpdate";
}

TEST_F(PhysicsService, StaysReachEveryListenerThoughTheOtherSideHasNone) {
  GameObject* zone = box("zone", {0, 1, 10}, {2, 2, 2}, true);
  GameObject* player = world.createGameObject("player");
  player->addComponent<Rigidbody>()->setKinematic(true);
  auto* rootLog = player->addComponent<ContactLog>();
  // The feet get no ContactLog, so the player's root is the only listener on this side, and at
  // first the zone has none either.
  box("feet", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, false, &player->transform());
  frames(1);
  player->transform().setPosition({0, 0, 10});
  // Three frames inside give one enter and then one stay for each later step.
  frames(3);
  EXPECT_EQ(rootLog->lines, (std::vector<std::string>{"enter zone", "stay zone", "stay zone"}))
      << "heard through the rigid body's object, the collider's own having no listener";
  // Added after the enter, this log must not be sent a late one; its first line is a stay. It
  // names the collider's object, "feet", not the player.
  auto* zoneLog = zone->addComponent<ContactLog>();
  frames(2);
  EXPECT_EQ(zoneLog->lines, (std::vector<std::string>{"stay feet", "stay feet"}))
      << "a listener added while inside hears from the next step";
  // The feet move to z = 30, far from the zone, whose far side is at z = 11. Both sides must hear
  // the exit, including the listener that never heard an enter.
  player->transform().setPosition({0, 0, 30});
  frames(1);
  EXPECT_EQ(zoneLog->lines.back(), "exit feet");
  EXPECT_EQ(rootLog->lines.back(), "exit zone");
}

TEST_F(PhysicsService, DirectPositionWritesMoveInAndOutOfTriggers) {
  GameObject* zone = box("zone", {0, 1, 10}, {2, 2, 2}, true);
  auto* log = zone->addComponent<ContactLog>();
  // The mover starts 30 away from the zone's centre, so the first frame records nothing.
  GameObject* m = mover("mover", {0, 1, -20});
  frames(1);
  m->transform().setPosition({0, 1, 10});
  frames(3);
  // Two frames outside must add a single exit and no further lines.
  m->transform().setPosition({0, 1, 30});
  frames(2);
  // At z = 10.5 the mover spans 10.25 to 10.75, inside the zone's 9 to 11, so the jump counts as a
  // new enter.
  m->transform().setPosition({0, 1, 10.5f});
  frames(1);
  EXPECT_EQ(log->lines, (std::vector<std::string>{"enter mover", "stay mover", "stay mover", "exit mover", "enter mover"}));
}

// The two functions act on the mover while it is inside the zone. A null comeBack ends the test
// after the first check.
struct LeaveCase {
  const char* name;
  std::function<void(GameObject&)> leave;
  std::function<void(GameObject&)> comeBack;  // null: it cannot
};

// The fixture is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class LeavingInside : public PhysicsService, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingInside, SendsNoExitAndComingBackEntersAgain) {
  GameObject* zone = box("zone", {0, 1, 10}, {2, 2, 2}, true);
  auto* log = zone->addComponent<ContactLog>();
  GameObject* m = mover("mover", {0, 1, 10});
  // The mover is created inside the zone, so its enter comes without any movement.
  frames(2);
  GetParam().leave(*m);
  frames(3);
  // changes() leaves out the stays, so the expectation does not depend on how many steps were
  // spent inside. The single entry shows that leaving this way produced no exit.
  EXPECT_EQ(log->changes(), std::vector<std::string>{"enter mover"});
  // This return also keeps the destroyed mover from being touched again below.
  if (!GetParam().comeBack) return;
  GetParam().comeBack(*m);
  frames(1);
  // The two enters stand side by side with no exit between them, so a listener that counts enters
  // and exits cannot expect them to balance.
  EXPECT_EQ(log->changes(), (std::vector<std::string>{"enter mover", "enter mover"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingInside,
    ::testing::Values(
        LeaveCase{"collider_disabled", [](GameObject& g) { g.getComponent<BoxCollider>()->setEnabled(false); },
                  [](GameObject& g) { g.getComponent<BoxCollider>()->setEnabled(true); }},
        LeaveCase{"object_deactivated", [](GameObject& g) { g.setActive(false); },
                  [](GameObject& g) { g.setActive(true); }},
        LeaveCase{"object_destroyed", [](GameObject& g) { g.world().destroy(&g); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsService, CollisionEnterNamesTheOtherSideForBothObjects) {
  GameObject* ground = floor();
  ground->setTag("tierra");
  auto* groundLog = ground->addComponent<ContactLog>();
  GameObject* g = grenade({0, 2, 0});
  auto* grenadeLog = g->addComponent<ContactLog>();
  frames(100);
  // ASSERT, because collisions[0] is read next and would not exist without a landing.
  ASSERT_EQ(grenadeLog->count("collision floor"), 1) << "one landing, then resting is no new contact";
  const Collision& mine = grenadeLog->collisions[0];
  EXPECT_TRUE(mine.gameObject().compareTag("tierra"));
  // The floor has a collider but no Rigidbody, so the pointer is null and a receiver has to check
  // it before use.
  EXPECT_EQ(mine.rigidbody, nullptr);
  ASSERT_EQ(mine.contacts.size(), 1u);
  EXPECT_GT(mine.contacts[0].normal.y, 0.9f) << "the normal points at the receiver";
  EXPECT_LT(mine.relativeVelocity.y, -2.0f) << "it was falling onto the floor";
  // Two names are in play: the log line uses the collider's object, "granadaMesh", while
  // gameObject() on the collision gives the object holding the rigid body, "granada".
  ASSERT_EQ(groundLog->count("collision granadaMesh"), 1);
  const Collision& theirs = groundLog->collisions[0];
  EXPECT_EQ(theirs.gameObject().name(), "granada") << "the other side's rigid body object";
  EXPECT_EQ(theirs.rigidbody, g->getComponent<Rigidbody>());
  // It is the same contact seen from the floor, so the normal is turned round and now points down
  // at the receiver.
  EXPECT_LT(theirs.contacts[0].normal.y, -0.9f);
}

struct LayerCase {
  const char* name;
  int moverLayer, zoneLayer;
  bool enters;
};

class LayerRules : public PhysicsService, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerRules, WithTwoAgainstTwoSwitchedOff) {
  // Only the pair of layer 2 with itself is switched off. Layer 2 against 0 must still meet, as
  // the first row of the table checks.
  physics->ignoreLayerCollision(2, 2);
  GameObject* zone = box("zone", {0, 1, 10}, {2, 2, 2}, true);
  zone->setLayer(GetParam().zoneLayer);
  auto* log = zone->addComponent<ContactLog>();
  // The mover starts at the zone's centre with both layers already set, so one frame is enough to
  // decide whether an enter is sent.
  mover("player", {0, 1, 10}, GetParam().moverLayer);
  frames(1);
  EXPECT_EQ(log->count("enter player"), GetParam().enters ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerRules,
                         ::testing::Values(LayerCase{"local_player_meets_zone", 2, 0, true},
                                           LayerCase{"both_on_two", 2, 2, false},
                                           LayerCase{"others_meet", 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsService, LayerNamesAndMasks) {
  EXPECT_EQ(physics->nameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(physics->nameToLayer("Default"), 0);
  // An unknown name gives -1, which is not a layer number, so callers have to test for it before
  // building a mask from it.
  EXPECT_EQ(physics->nameToLayer("vehiculo"), -1);
  physics->setLayerName(9, "vehiculo");
  EXPECT_EQ(physics->nameToLayer("vehiculo"), 9);
  EXPECT_EQ(physics->layerToName(9), "vehiculo");
  // The unknown name "nothing" adds no bit and does not spoil the rest of the mask.
  EXPECT_EQ(physics->getMask({"Default", "vehiculo", "nothing"}), layerBit(0) | layerBit(9));
  EXPECT_TRUE(physics->getIgnoreLayerCollision(2, 2) == false);
}

TEST_F(PhysicsService, QueriesNameCollidersAndTheirBodies) {
  floor();
  GameObject* target = world.createGameObject("agente");
  target->transform().setPosition({0, 0, 10});
  target->addComponent<Rigidbody>()->setKinematic(true);
  // The head covers y from 1.6 to 2.0 and the body box y from 0.5 to 1.5. They do not overlap, so
  // the ray's height alone decides which one is hit.
  box("cabeza", {0, 1.8f, 10}, {0.4f, 0.4f, 0.4f}, false, &target->transform())->setLayer(14);
  box("cuerpo", {0, 1, 10}, {0.6f, 1, 0.6f}, false, &target->transform());
  // This box encloses the start of the rays at z = 0. It stands for the shooter, and its layer 2
  // is what the default mask skips.
  GameObject* me = box("me", {0, 1, 0}, {0.6f, 2, 0.6f});
  me->setLayer(2);
  frames(1);

  auto body = physics->raycast({0, 1, 0}, {0, 0, 1});
  ASSERT_TRUE(body.has_value());
  EXPECT_EQ(body->collider->gameObject().name(), "cuerpo") << "layer 2 (the shooter) is skipped";
  EXPECT_EQ(body->gameObject().name(), "agente") << "the hit's object is the rigid body's";
  // The body box is 0.6 deep, so its front is at 10 - 0.3 = 9.7.
  EXPECT_NEAR(body->distance, 9.7f, 1e-3f);
  auto head = physics->raycast({0, 1.8f, 0}, {0, 0, 1}, kUnlimited, layerBit(14));
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(head->collider->gameObject().name(), "cabeza");
  EXPECT_FALSE(physics->raycast({0, 1, 0}, {0, 0, 1}, kUnlimited, layerBit(14)).has_value());
  // Starting behind the shooter with every layer allowed, the ray passes through "me" and
  // "cuerpo". The head is too high to be hit.
  EXPECT_EQ(physics->raycastAll({0, 1, -5}, {0, 0, 1}, 30, kAllLayers).size(), 2u);
  EXPECT_TRUE(physics->linecast({0, 1, 0}, {0, 1, 5}) == std::nullopt);

  // From z = 5 the shooter and the body box are both 4.7 away, the head about 4.84 and the floor
  // 1, so radius 5.5 takes in all four although no mask is given.
  auto around = physics->overlapSphere({0, 1, 5}, 5.5f);
  std::vector<std::string> names;
  for (Collider* c : around) names.push_back(c->gameObject().name());
  // The names are sorted because the order of the overlap result is not part of what is tested.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"cabeza", "cuerpo", "floor", "me"})) << "every layer";
}

TEST_F(PhysicsService, ExplosionPushesTheBodiesItOverlaps) {
  floor();
  std::vector<GameObject*> crates;
  // The nearest faces are 2.5, 7.5 and 24.5 from the centre along x, so a radius of 20 reaches the
  // first two crates only.
  for (float x : {3.0f, 8.0f, 25.0f}) {
    GameObject* c = box("crate", {x, 0.5f, 0}, {1, 1, 1});
    c->addComponent<Rigidbody>();
    crates.push_back(c);
  }
  frames(5);
  const Vec3 center(0, 0.5f, 0);
  // The floor is among the overlapped colliders but has no rigid body, hence the null check. Each
  // crate has one collider; a body with several would turn up, and be pushed, once for each.
  for (Collider* c : physics->overlapSphere(center, 20))
    if (Rigidbody* rb = c->attachedRigidbody()) rb->addExplosionForce(200, center, 20);
  // The velocities are read after a step so that the force has been applied. The nearer crate must
  // come out faster.
  frames(1);
  const float near = crates[0]->getComponent<Rigidbody>()->velocity().x;
  const float mid = crates[1]->getComponent<Rigidbody>()->velocity().x;
  EXPECT_GT(near, mid);
  EXPECT_GT(mid, 0.5f);
  EXPECT_NEAR(glm::length(crates[2]->getComponent<Rigidbody>()->velocity()), 0, 1e-3f) << "out of reach";
}

TEST_F(PhysicsService, KinematicAndGravitySwitchesApplyAtOnce) {
  floor();
  GameObject* g = grenade({0, 10, 0});
  auto* rb = g->getComponent<Rigidbody>();
  frames(20);
  rb->setKinematic(true);
  // The height is taken after the switch and before the next frame, so even one more step of
  // falling would show.
  const float y = g->transform().position().y;
  frames(20);
  EXPECT_NEAR(g->transform().position().y, y, 1e-5f);
  // Twenty frames of falling had built up speed, and turning kinematic has to drop it.
  EXPECT_EQ(rb->velocity(), Vec3(0));
  // Gravity goes off before the body becomes dynamic again, so no step can pull it down, and the
  // velocity is set last, once the body can carry it.
  rb->setUseGravity(false);
  rb->setKinematic(false);
  rb->setVelocity({0, 0, 2});
  // Fifty frames at 2 m/s cover 2 m, which makes a frame 0.02 s. The unchanged height shows that
  // gravity stayed off.
  frames(50);
  EXPECT_NEAR(g->transform().position().y, y, 1e-3f);
  EXPECT_NEAR(g->transform().position().z, 2, 0.05f);
  rb->isKinematic = true;  // a field write lands at the next step
  // One frame is allowed for the field write to land; z is read only after that.
  frames(1);
  const float z = g->transform().position().z;
  frames(10);
  EXPECT_NEAR(g->transform().position().z, z, 1e-5f);
}

TEST_F(PhysicsService, RuntimeChangesAreTakenOverAtTheNextStep) {
  GameObject* wall = box("wall", {0, 1, 5}, {2, 2, 0.2f});
  auto* collider = wall->getComponent<BoxCollider>();
  wall->setLayer(9);
  // No frame has run yet, so syncTransforms is what makes the wall and its new layer visible to
  // the ray.
  physics->syncTransforms();
  EXPECT_TRUE(physics->raycast({0, 1, 0}, {0, 0, 1}, 10, layerBit(9)).has_value());
  wall->transform().setLocalScale({1, 1, 10});
  collider->size = {2, 2, 0.1f};
  frames(1);
  auto scaled = physics->raycast({0, 1, 0}, {0, 0, 1}, 10, layerBit(9));
  ASSERT_TRUE(scaled.has_value());
  // The depth is 0.1 * 10 = 1, half of it lies in front of the centre at z = 5, and the face is
  // therefore at 4.5.
  EXPECT_NEAR(scaled->point.z, 4.5f, 1e-3f) << "0.1 scaled by 10 along z";
  collider->isTrigger = true;
  frames(1);
  EXPECT_FALSE(physics->raycast({0, 1, 0}, {0, 0, 1}, 10, layerBit(9)).has_value());
  // The same ray with Collide still finds it, so the miss just before came from the trigger rule
  // and not from the collider having been lost.
  EXPECT_TRUE(physics->raycast({0, 1, 0}, {0, 0, 1}, 10, layerBit(9), QueryTriggers::Collide).has_value());

  // A collider moved under a rigid body becomes part of it.
  floor();
  GameObject* holder = world.createGameObject("holder");
  holder->transform().setPosition({10, 4, 0});
  holder->addComponent<Rigidbody>();
  // At this point the part is a lone static collider, level with the holder but not attached to
  // it, so it must not drop.
  GameObject* part = box("part", {10, 4, 0}, {1, 1, 1});
  frames(5);
  EXPECT_NEAR(part->transform().position().y, 4, 1e-4f);
  part->transform().setParent(&holder->transform());
  frames(150);
  // The holder has no collider of its own. It can rest at half the cube's height only if the
  // reparented part has become its shape.
  EXPECT_NEAR(holder->transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsService, AChildTriggerJoinsAControllerAddedLaterToItsObject) {
  GameObject* player = world.createGameObject("player");
  player->transform().setPosition({0, 1, 0});
  GameObject* zone = box("zone", {0, 1, 0}, {3, 3, 3}, true, &player->transform());
  auto* log = zone->addComponent<ContactLog>();
  // These frames run before the controller exists, so the zone is already in physics by itself and
  // has to be taken over afterwards.
  frames(2);
  player->addComponent<CharacterController>();
  // A small move each frame makes the controller and the zone travel together repeatedly, giving a
  // wrong enter several chances to appear.
  for (int i = 1; i <= 5; ++i) {
    player->transform().setPosition({0.01f * static_cast<float>(i), 1, 0});
    frames(1);
  }
  EXPECT_EQ(log->count("enter player"), 0) << "its own controller never enters it";
  // The crate at x = 0.5 lies well within the zone, which reaches 1.5 to each side, so the zone
  // must still work for other bodies.
  GameObject* crate = world.createGameObject("crate");
  crate->transform().setPosition({0.5f, 1, 0});
  crate->addComponent<Rigidbody>()->setKinematic(true);
  crate->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  frames(2);
  EXPECT_EQ(log->count("enter crate"), 1) << "others still do";
}

TEST_F(PhysicsService, AnExceptionInOneCallbackDoesNotStopTheOthers) {
  GameObject* zone = box("zone", {0, 1, 10}, {2, 2, 2}, true);
  // Both logs sit on the same object and the throwing one is added first. The second must still be
  // called, and the log has to name component, callback, object and message.
  zone->addComponent<ContactLog>()->throwOnEnter = true;
  auto* second = zone->addComponent<ContactLog>();
  mover("mover", {0, 1, 10});
  frames(2);
  EXPECT_EQ(second->count("enter mover"), 1);
  EXPECT_TRUE(log().contains("exception in ContactLog.OnTriggerEnter on 'zone': boom"));
}

TEST_F(PhysicsService, MeshCollidersReadObjFilesAndRefuseBadOnes) {
  // The quad climbs from y = 0 at x = -2 to y = 2 at x = 2, so a ray down at x = 0 should meet it
  // at y = 1.
  writeFile("meshes/ramp.obj", "# a ramp\nv -2 0 -2\nv -2 0 2\nv 2 2 2\nv 2 2 -2\nf 1 2 3 4\n");
  writeFile("meshes/broken.obj", "v 0 0 0\nv 1 0 0\nf 1 2 7\n");
  GameObject* ramp = world.createGameObject("ramp");
  // The field holds a bare name: "ramp" stands for meshes/ramp.obj.
  ramp->addComponent<MeshCollider>()->mesh = "ramp";
  frames(1);
  auto hit = physics->raycast({0, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, 1, 1e-3f);
  EXPECT_EQ(&hit->collider->gameObject(), ramp);

  GameObject* bad = world.createGameObject("bad");
  // The three failures differ: a face that refers to vertex 7 of 2, a name that climbs out of the
  // folder, and a file that does not exist. Each must leave its own message without stopping the
  // frame.
  bad->addComponent<MeshCollider>()->mesh = "broken";
  GameObject* sneaky = world.createGameObject("sneaky");
  sneaky->addComponent<MeshCollider>()->mesh = "../scenes/x";
  GameObject* missing = world.createGameObject("missing");
  missing->addComponent<MeshCollider>()->mesh = "nowhere";
  frames(1);
  EXPECT_TRUE(log().contains("mesh 'broken'"));
  EXPECT_TRUE(log().contains("line 3"));
  EXPECT_TRUE(log().contains("mesh name '../scenes/x' refused"));
  EXPECT_TRUE(log().contains("mesh 'nowhere': cannot read"));
  // A file refused while being read must yield no mesh at all, not one with only its valid part.
  EXPECT_EQ(physics->mesh("broken"), nullptr);
}

// The triangles value is compared only when ok is true; rows that are refused carry 0.
struct ObjCase {
  const char* name;
  const char* text;
  std::size_t triangles;  // when accepted
  bool ok;
};

class ObjFiles : public ::testing::TestWithParam<ObjCase> {};

TEST_P(ObjFiles, AreReadOrRefusedWithALine) {
  const MeshFileResult r = parseObj(GetParam().text);
  EXPECT_EQ(r.ok(), GetParam().ok) << r.error;
  // Accepted text is judged by its triangle count. For a refusal, rfind with position 0 tests that
  // the message starts with "line ", so the author learns where to look.
  if (GetParam().ok)
    EXPECT_EQ(r.mesh.triangleCount(), GetParam().triangles);
  else
    EXPECT_EQ(r.error.rfind("line ", 0), 0u);
}

// A quad is split as a fan, so 4 corners give 2 triangles. Negative indices count back from the
// latest vertex: with three read, -3 is the first. What follows a slash is ignored, as are CR line
// ends. Indices start at 1, so 0 is refused, and so is 3 when only two vertices exist.
INSTANTIATE_TEST_SUITE_P(
    Texts, ObjFiles,
    ::testing::Values(ObjCase{"triangle", "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n", 1, true},
                      ObjCase{"quad_fanned", "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nf 1 2 3 4", 2, true},
                      ObjCase{"negative_and_slashed", "v 0 0 0\r\nv 1 0 0\r\nv 0 0 1\r\nf -3/1/1 -2//2 -1/3\r\n", 1, true},
                      ObjCase{"other_lines_skipped", "o thing\nvn 0 1 0\nvt 0 0\nusemtl x\n", 0, true},
                      ObjCase{"short_vertex", "v 1 2\n", 0, false},
                      ObjCase{"not_a_number", "v 1 2 x\n", 0, false},
                      ObjCase{"infinite", "v 1 2 inf\n", 0, false},
                      ObjCase{"index_past_the_end", "v 0 0 0\nv 1 0 0\nf 1 2 3\n", 0, false},
                      ObjCase{"index_zero", "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 0 1 2\n", 0, false},
                      ObjCase{"two_corners", "v 0 0 0\nv 1 0 0\nf 1 2\n", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeshNames, StayInsideTheMeshesFolder) {
  // Subfolders, single dots, dashes and underscores are allowed.
  for (const char* good : {"ramp", "maps/hangar.floor", "a-b_c"}) EXPECT_TRUE(validMeshName(good)) << good;
  const std::string tooLong(200, 'a');
  // Refused are the empty name, any ".." part, a leading, doubled or trailing slash, a space and a
  // name of 200 characters.
  for (const std::string& bad : {std::string(), std::string("../x"), std::string("a/../b"), std::string("/etc/passwd"),
                                 std::string("a//b"), std::string("a b"), std::string("x/"), tooLong})
    EXPECT_FALSE(validMeshName(bad)) << bad;
}

TEST_F(PhysicsService, RayCommandPrintsTheHit) {
  floor();
  Console& console = world.service<Console>();
  // The arguments are the origin followed by the direction, so this looks straight down from y = 5
  // and should report the floor at distance 5.
  ASSERT_TRUE(console.execute("ray 0 5 0 0 -1 0"));
  EXPECT_TRUE(log().contains("ray: hit 'floor' at (0.00, 0.00, 0.00), normal (0.00, 1.00, 0.00), distance 5.00, layer 0"));
  // Finding nothing is a valid answer, so the command still succeeds. It fails only on the bad
  // input below: a zero direction, a word in place of a number, or too few arguments.
  ASSERT_TRUE(console.execute("ray 0 5 0 0 1 0"));
  EXPECT_TRUE(log().contains("ray: no hit"));
  EXPECT_FALSE(console.execute("ray 0 5 0 0 0 0"));
  EXPECT_FALSE(console.execute("ray 0 5 zero 0 1 0"));
  EXPECT_FALSE(console.execute("ray 0 5"));
}

}  // namespace
}  // namespace rf
