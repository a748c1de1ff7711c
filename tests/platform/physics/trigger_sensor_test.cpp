// The trigger sensor in a world: detection order and events, every way of being lost (the list
// never keeps a destroyed object), tag/layer/root filters, line of sight, and handlers that
// change the world while the sensor tells them.
#include "platform/physics/trigger_sensor.hpp"

#include "platform/console/console.hpp"
#include "platform/physics/physics_world_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace rf {
namespace {

using test::PhysicsWorldTest;

// Runs a trigger sensor inside a small physics world and checks which objects it lists, in what
// order, and which events it sends. sensorAt() builds the volume and records each change in
// `events` as "+name" or "-name", while mover() supplies kinematic boxes that enter or leave when
// a test writes their position. Most changes show up only after frames() has stepped the world, so
// tests write, step and then compare; those that check before stepping require the change to act
// inside the call itself. Parameterized suites run one scenario over many ways of losing an object
// and many filter settings.
class TriggerSensorTest : public PhysicsWorldTest {
protected:
  // The world's last losses go to no test's handler: those may hold the test's locals.
  ~TriggerSensorTest() override {
    // `events` belongs to this class and is gone before the base fixture is torn down, so a
    // handler still subscribed by then would write into a dead vector. Clearing here, in the
    // derived destructor, comes before both.
    for (TriggerSensor* s : physics->sensors()) {
      s->onDetection.clear();
      s->onLostDetection.clear();
    }
  }
  // A sensor volume 10 m wide around `at`, hearing its own events into `events`.
  TriggerSensor* sensorAt(const Vec3& at, const std::string& name = "sensor") {
    // With `at` = {0, 1, 0} the volume reaches from -5 to 5 in x and z and from -1 to 3 in y; the
    // positions in the tests are chosen against these limits.
    GameObject* go = box(name, at, {10, 4, 10}, true);
    auto* s = go->addComponent<TriggerSensor>();
    s->onDetection.subscribe([this](GameObject& g, TriggerSensor&) { events.push_back("+" + g.name()); });
    // A "?" is added when the object has no BoxCollider at the moment of loss, which makes the
    // comparison with a plain "-name" fail. An object whose collider sits on a child would get the
    // mark too, so tests with such objects do not compare loss events.
    s->onLostDetection.subscribe([this](GameObject& g, TriggerSensor&) {
      // Still whole when told: its name and components can be read.
      events.push_back("-" + g.name() + (g.getComponent<BoxCollider>() ? "" : "?"));
    });
    return s;
  }
  // A kinematic box that moves by position writes, far outside the volume to begin with.
  GameObject* mover(const std::string& name, const Vec3& at = {0, 1, 40}) {
    // The default z = 40 lies 35 m beyond the edge of a volume centred at the origin. The position
    // is written before the collider is added, so the object has no shape at the origin first.
    GameObject* go = world.createGameObject(name);
    go->transform().setPosition(at);
    go->addComponent<Rigidbody>()->setKinematic(true);
    go->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    return go;
  }
  // Keeps the order of detected(), so comparing the result checks the order of arrival as well as
  // membership.
  static std::vector<std::string> names(const TriggerSensor& s) {
    std::vector<std::string> out;
    for (const GameObject* g : s.detected()) out.push_back(g->name());
    return out;
  }
  std::vector<std::string> events;
};

TEST_F(TriggerSensorTest, ListsObjectsInTheOrderTheyCameAndTellsEachChangeOnce) {
  TriggerSensor* s = sensorAt({0, 1, 0});
  GameObject* a = mover("a");
  GameObject* b = mover("b");
  GameObject* c = mover("c");
  frames(2);
  // Created second but moved in first: the list must follow arrival, not creation.
  b->transform().setPosition({1, 1, 0});
  frames(2);
  a->transform().setPosition({-1, 1, 0});
  c->transform().setPosition({2, 1, 2});
  // More frames than the entries need, so an enter repeated while the objects stay inside would
  // show up in `events`.
  frames(5);
  EXPECT_EQ(names(*s), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_TRUE(s->isDetected(*a));
  a->transform().setPosition({0, 1, 40});
  frames(2);
  EXPECT_FALSE(s->isDetected(*a));
  EXPECT_TRUE(s->isDetected(*b));
  a->transform().setPosition({0, 1, 1});
  frames(2);
  EXPECT_EQ(names(*s), (std::vector<std::string>{"b", "c", "a"})) << "coming back puts it last";
  EXPECT_EQ(events, (std::vector<std::string>{"+b", "+a", "+c", "-a", "+a"}));
}

TEST_F(TriggerSensorTest, AnObjectWithTwoCollidersInsideCountsOnceUntilBothLeave) {
  TriggerSensor* s = sensorAt({0, 1, 0});
  GameObject* root = mover("tanque");
  GameObject* turret = world.createGameObject("torreta", &root->transform());
  // The turret has a collider but no Rigidbody of its own and rides 8 m ahead of the root. That is
  // less than the 10 m depth of the volume, so both can fit inside at once.
  turret->transform().setLocalPosition({0, 0, 8});
  turret->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  frames(2);
  // Root at z = -4 and turret at -4 + 8 = 4, both within the limits of -5 and 5.
  root->transform().setPosition({0, 1, -4});  // both inside
  frames(2);
  root->transform().setPosition({0, 1, -10});  // the turret alone, at z = -2
  frames(2);
  EXPECT_EQ(names(*s), std::vector<std::string>{"tanque"}) << "the root counts for its child's collider";
  // Now the turret is at z = -12 as well. Only this step may produce the loss; the root's own
  // collider left one step earlier without an event.
  root->transform().setPosition({0, 1, -20});
  frames(2);
  EXPECT_EQ(events, (std::vector<std::string>{"+tanque", "-tanque"}));
}

// One way of losing an object. `name` becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores; `lose` gets the world because some cases destroy things
// through it.
struct LossCase {
  const char* name;
  std::function<void(World&, GameObject&)> lose;
};

class SensorLoss : public TriggerSensorTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(SensorLoss, IsToldOnceWhileTheObjectStillExistsAndTheListNeverHoldsIt) {
  TriggerSensor* s = sensorAt({0, 1, 0});
  // Stays inside untouched, to show that losing "m" removes only "m" and leaves the rest of the
  // list alone.
  GameObject* keep = mover("keep", {3, 1, 3});
  GameObject* m = mover("m", {0, 1, 0});
  frames(2);
  ASSERT_EQ(names(*s), (std::vector<std::string>{"keep", "m"}));
  std::vector<std::string> seenAtLoss;
  // Copies the list from inside the event. If the sensor told the loss before removing the entry,
  // the copy would still hold "m".
  s->onLostDetection.subscribe([&](GameObject&, TriggerSensor& sensor) { seenAtLoss = names(sensor); });
  GetParam().lose(world, *m);
  // Some cases act at once and others need a step. The extra frames also give a second "-m" the
  // chance to appear, which the events check would catch.
  frames(3);
  EXPECT_EQ(names(*s), std::vector<std::string>{"keep"});
  EXPECT_EQ(seenAtLoss, std::vector<std::string>{"keep"}) << "the list is up to date when the loss is told";
  EXPECT_EQ(events, (std::vector<std::string>{"+keep", "+m", "-m"}));
  EXPECT_TRUE(s->isDetected(*keep));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SensorLoss,
    ::testing::Values(
        LossCase{"leaves", [](World&, GameObject& m) { m.transform().setPosition({0, 1, 40}); }},
        LossCase{"deactivated", [](World&, GameObject& m) { m.setActive(false); }},
        LossCase{"colliderDisabled", [](World&, GameObject& m) { m.getComponent<BoxCollider>()->setEnabled(false); }},
        LossCase{"colliderDestroyed", [](World& w, GameObject& m) { w.destroy(m.getComponent<BoxCollider>()); }},
        LossCase{"destroyed", [](World& w, GameObject& m) { w.destroy(&m); }},
        LossCase{"destroyedAtOnce", [](World& w, GameObject& m) { w.destroyImmediate(&m); }},
        LossCase{"parentDeactivated",
                 [](World& w, GameObject& m) {
                   // Moved under another object that then goes inactive.
                   GameObject* holder = w.createGameObject("holder");
                   // "m" itself is never deactivated here; it goes inactive only through its new
                   // parent.
                   m.transform().setParent(&holder->transform(), true);
                   holder->setActive(false);
                 }}),
    [](const ::testing::TestParamInfo<LossCase>& i) { return std::string(i.param.name); });

TEST_F(TriggerSensorTest, ADestroyedRootWhoseColliderIsAChildIsLostBeforeItGoes) {
  TriggerSensor* s = sensorAt({0, 1, 0});
  // The root carries only the Rigidbody and the child only the collider, so the root is listed
  // through a shape that is not its own.
  GameObject* root = world.createGameObject("jugador");
  root->addComponent<Rigidbody>()->setKinematic(true);
  GameObject* body = world.createGameObject("cuerpo", &root->transform());
  body->addComponent<BoxCollider>();
  frames(2);
  ASSERT_TRUE(s->isDetected(*root));
  bool rootAliveAtLoss = false;
  s->onLostDetection.subscribe([&](GameObject& g, TriggerSensor&) {
    // The child must still be attached, too: a teardown that removed children first would take
    // away the collider and tell the loss with a root already partly taken apart.
    rootAliveAtLoss = &g == root && !g.destroyed() && g.transform().childCount() == 1;
  });
  world.destroy(root);
  frames(2);
  EXPECT_TRUE(rootAliveAtLoss);
  EXPECT_TRUE(s->detected().empty());
}

TEST_F(TriggerSensorTest, DisablingTheSensorOrItsVolumeLosesEverythingAndEnablingFindsItAgain) {
  TriggerSensor* s = sensorAt({0, 1, 0});
  mover("a", {0, 1, 0});
  mover("b", {1, 1, 0});
  frames(2);
  s->setEnabled(false);
  // No frame has run since the sensor was disabled, so the list has to be emptied within
  // setEnabled() itself.
  EXPECT_TRUE(s->detected().empty());
  frames(2);
  // Neither object moves while the sensor is off, so they must be found again from where they
  // already stand, without a fresh entry.
  s->setEnabled(true);
  frames(2);
  EXPECT_EQ(names(*s), (std::vector<std::string>{"a", "b"}));
  // The sensor stays enabled this time; only the collider that forms its volume is switched off,
  // and the loss must again be immediate.
  s->getComponent<BoxCollider>()->setEnabled(false);
  EXPECT_TRUE(s->detected().empty());
  EXPECT_EQ(events, (std::vector<std::string>{"+a", "+b", "-a", "-b", "+a", "+b", "-a", "-b"}));
  s->getComponent<BoxCollider>()->setEnabled(true);
  frames(2);
  EXPECT_EQ(s->detected().size(), 2u) << "the volume's new enters";
}

// One filter setting and the names it should let through, in detection order. An empty `expected`
// means that nothing passes.
struct FilterCase {
  const char* name;
  std::function<void(TriggerSensor&)> configure;
  std::vector<std::string> expected;
};

class SensorFilter : public TriggerSensorTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(SensorFilter, ReportsOnlyWhatPasses) {
  TriggerSensor* s = sensorAt({0, 1, 0});
  // Set before the objects exist and before any frame, so nothing is detected under the default
  // settings first.
  GetParam().configure(*s);
  // "jugador" (tag Player, layer 8) with its collider on child "cuerpo" (layer 9); "caja" untagged, layer 0.
  GameObject* player = world.createGameObject("jugador");
  player->setTag("Player");
  player->setLayer(8);
  player->addComponent<Rigidbody>()->setKinematic(true);
  GameObject* body = world.createGameObject("cuerpo", &player->transform());
  body->setLayer(9);
  body->addComponent<BoxCollider>();
  GameObject* crate = mover("caja", {2, 1, 0});
  crate->setLayer(0);
  GameObject* zone = box("zona", {-2, 1, 0}, {1, 1, 1}, true);  // another volume: never detected
  (void)zone;
  frames(3);
  EXPECT_EQ(names(*s), GetParam().expected);
}

// The layer filter looks at the object holding the collider: layer 9 lets "jugador" in through
// "cuerpo", while the root's own layer 8 matches nothing. What gets listed is a separate choice,
// the root by default or the collider's object when detectRoot is false.
INSTANTIATE_TEST_SUITE_P(
    Fields, SensorFilter,
    ::testing::Values(
        FilterCase{"everything", [](TriggerSensor&) {}, {"jugador", "caja"}},
        FilterCase{"colliderLayer", [](TriggerSensor& s) { s.detectOnLayers = layerBit(9); }, {"jugador"}},
        FilterCase{"rootLayerIsNotTheColliders", [](TriggerSensor& s) { s.detectOnLayers = layerBit(8); }, {}},
        FilterCase{"tag", [](TriggerSensor& s) { s.requireTag = "Player"; }, {"jugador"}},
        FilterCase{"tagOfTheColliderWithoutRoot",
                   [](TriggerSensor& s) {
                     // With detectRoot off the candidate is "cuerpo", which has no "Player" tag.
                     // The tag on its root is not consulted, so nothing passes.
                     s.requireTag = "Player";
                     s.detectRoot = false;
                   },
                   {}},
        FilterCase{"ownObjects", [](TriggerSensor& s) { s.detectRoot = false; }, {"cuerpo", "caja"}}),
    [](const ::testing::TestParamInfo<FilterCase>& i) { return std::string(i.param.name); });

TEST_F(TriggerSensorTest, ATagChangedWhileInsideIsTakenAtTheNextStep) {
  TriggerSensor* s = sensorAt({0, 1, 0});
  s->requireTag = "Player";
  GameObject* m = mover("m", {0, 1, 0});
  frames(2);
  EXPECT_TRUE(s->detected().empty());
  // "m" does not move, so no new contact announces the change; the sensor has to compare tags
  // again for objects already in its volume.
  m->setTag("Player");
  frames(1);
  EXPECT_TRUE(s->isDetected(*m));
  m->setTag("Untagged");
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"+m", "-m"}));
}

// With nothing entering or leaving, the list is looked at again only after a layer change.
TEST_F(TriggerSensorTest, ALayerChangedWhileInsideIsTakenAtTheNextStep) {
  TriggerSensor* s = sensorAt({0, 1, 0});
  // mover() sets no layer, so the first detection also relies on new objects starting on layer 0.
  s->detectOnLayers = layerBit(0);
  GameObject* m = mover("m", {0, 1, 0});
  frames(3);
  EXPECT_TRUE(s->isDetected(*m));
  m->setLayer(4);
  frames(1);
  EXPECT_FALSE(s->isDetected(*m));
  // Steps with the object inside but filtered out. It must still be remembered as being in the
  // volume, or the return to layer 0 would go unnoticed.
  frames(2);
  m->setLayer(0);
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"+m", "-m", "+m"}));
}

TEST_F(TriggerSensorTest, LineOfSightBlockedAndClearedAFewTimesASecond) {
  TriggerSensor* s = sensorAt({0, 1, 0});
  s->lineOfSight = true;
  s->blockingLayers = layerBit(0);
  s->lineOfSightInterval = 0.2f;
  // Two mirrored lanes along x: the wall at 2 hides "detras" at 4, and the pane at -2 stands
  // before "vidrio" at -4. Both targets are inside the volume, so only the view decides.
  GameObject* wall = box("pared", {2, 1, 0}, {0.2f, 3, 3});
  GameObject* ghost = box("cristal", {-2, 1, 0}, {0.2f, 3, 3});
  ghost->setLayer(4);  // not a blocking layer
  GameObject* behind = mover("detras", {4, 1, 0});
  GameObject* glass = mover("vidrio", {-4, 1, 0});
  frames(2);
  EXPECT_EQ(names(*s), std::vector<std::string>{"vidrio"}) << "looked at as soon as it is inside";
  // The wall leaves the lane but nothing enters or leaves the volume, so only the timed look can
  // notice it. This relies on two frames being shorter than the 0.2 s interval and on the
  // following ten being enough to reach the next look.
  wall->transform().setPosition({2, 1, 20});
  frames(2);
  EXPECT_FALSE(s->isDetected(*behind)) << "not before the next look";
  frames(10);
  EXPECT_TRUE(s->isDetected(*behind));
  // The reverse direction: an object already listed is lost when the view closes, though it never
  // left the volume.
  wall->transform().setPosition({2, 1, 0});
  frames(12);
  EXPECT_FALSE(s->isDetected(*behind));
  EXPECT_TRUE(s->isDetected(*glass));
  EXPECT_EQ(events, (std::vector<std::string>{"+vidrio", "+detras", "-detras"}));
}

TEST_F(TriggerSensorTest, TheSensorsOwnBodyAndTheTargetsOwnCollidersDoNotBlockTheView) {
  // A bot: root with a solid body around the sensor's origin; the target's collider sits in front
  // of its own origin.
  GameObject* bot = world.createGameObject("bot");
  bot->addComponent<Rigidbody>()->setKinematic(true);
  bot->addComponent<BoxCollider>()->size = {1, 2, 1};
  GameObject* volume = box("vista", {0, 1, 0}, {10, 4, 10}, true, &bot->transform());
  auto* s = volume->addComponent<TriggerSensor>();
  s->lineOfSight = true;
  // Only layer 3 is detected, which is given to both the target and its shield.
  s->detectOnLayers = layerBit(3);
  GameObject* target = world.createGameObject("objetivo");
  target->setLayer(3);
  target->transform().setPosition({3, 1, 0});
  target->addComponent<Rigidbody>()->setKinematic(true);
  GameObject* shield = world.createGameObject("escudo", &target->transform());
  shield->setLayer(3);
  // The shield ends up at x = 3 - 0.5 = 2.5, across the straight line from the sensor at 0 to the
  // target's origin at 3. Counting it as an obstacle would hide the target behind its own
  // collider.
  shield->transform().setLocalPosition({-0.5f, 0, 0});
  shield->addComponent<BoxCollider>()->size = {0.2f, 2, 2};
  frames(3);
  EXPECT_EQ(names(*s), std::vector<std::string>{"objetivo"});
}

// Two bots, each a body and a head (kinematic hit boxes) with a sensor among them: each counts
// the other only, and no volume is paired with its own bot's boxes unless someone hears of it.
TEST_F(TriggerSensorTest, ASensorCountsOtherObjectsButNeverPairsWithItsOwnHierarchy) {
  // Builds one bot and returns its sensor with the head's contact log, or null when `headHears` is
  // false. The head has its own Rigidbody, so it is a separate body from the root and can be told
  // apart from it only through the hierarchy.
  auto bot = [&](const std::string& name, const Vec3& at, bool headHears) {
    GameObject* root = mover(name, at);
    GameObject* head = world.createGameObject(name + "-cabeza", &root->transform());
    head->transform().setLocalPosition({0, 1, 0});
    head->addComponent<Rigidbody>()->setKinematic(true);
    head->addComponent<SphereCollider>()->radius = 0.3f;
    auto* heard = headHears ? head->addComponent<test::ContactLog>() : nullptr;
    GameObject* volume = box(name + "-sensor", at, {10, 4, 10}, true, &root->transform());
    return std::pair{volume->addComponent<TriggerSensor>(), heard};
  };
  // The bots stand 3 m apart and each volume reaches 5 m, so each volume covers both bots
  // entirely.
  auto [a, none] = bot("a", {0, 1, 0}, false);
  auto [b, heard] = bot("b", {3, 1, 0}, true);
  (void)none;
  frames(3);
  EXPECT_EQ(names(*a), std::vector<std::string>{"b"});
  EXPECT_EQ(names(*b), std::vector<std::string>{"a"});
  // Each volume with the other bot's two boxes, the two volumes, and b's volume with b's head,
  // whose component hears it: a's volume and a's own boxes make no pair.
  EXPECT_EQ(physics->bodies().touchingCount(), 6u);
  EXPECT_EQ(heard->count("enter b-sensor"), 1) << "a component hearing its own sensor still does";
  // Moving away and back is still seen, and the bot never lists itself.
  b->transform().root().setPosition({0, 1, 40});
  // Moving the root carries body, head and volume together, so both sensors must lose the other
  // bot even though only b moved.
  frames(2);
  EXPECT_TRUE(a->detected().empty());
  EXPECT_TRUE(b->detected().empty());
  b->transform().root().setPosition({-2, 1, 1});
  frames(2);
  EXPECT_EQ(names(*a), std::vector<std::string>{"b"});
  EXPECT_EQ(names(*b), std::vector<std::string>{"a"});
}

TEST_F(TriggerSensorTest, HandlersMayChangeTheWorldWhileBeingTold) {
  TriggerSensor* s = sensorAt({0, 1, 0});
  GameObject* a = mover("a", {0, 1, 0});
  GameObject* b = mover("b", {1, 1, 0});
  // Losing "a" destroys "b" at once, and losing "b" disables the sensor.
  s->onLostDetection.subscribe([&](GameObject& g, TriggerSensor& sensor) {
    // Runs nested inside the telling of a's loss: "-b" is sent from within destroyImmediate(), and
    // its handler then disables the sensor while both calls are still in progress. The sensor must
    // not rely on its list or its enabled state staying the same across a handler.
    if (&g == a) world.destroyImmediate(b);
    else sensor.setEnabled(false);
  });
  frames(2);
  a->setActive(false);
  // Checked before any frame: the whole chain has to finish inside setActive().
  EXPECT_TRUE(s->detected().empty());
  EXPECT_FALSE(s->enabled());
  frames(2);
  // "-a" comes before "-b" because the fixture's handler was subscribed first and records each
  // loss before this test's handler acts on it. The extra frames must add no repeats.
  EXPECT_EQ(events, (std::vector<std::string>{"+a", "+b", "-a", "-b"}));
}

TEST_F(TriggerSensorTest, ACharacterControllerIsDetectedAndTheSensorsCommandListsIt) {
  TriggerSensor* s = sensorAt({0, 1, 0}, "ojos");
  floor();
  GameObject* player = world.createGameObject("jugador");
  player->transform().setPosition({1, 1.2f, 1});
  // No Rigidbody or collider is added here, so the controller alone has to make the object
  // detectable.
  player->addComponent<CharacterController>();
  frames(3);
  EXPECT_EQ(names(*s), std::vector<std::string>{"jugador"});
  world.service<Console>().execute("sensors");
  // The line carries the name of the sensor's object, the number detected and their names, so the
  // floor must not be counted.
  EXPECT_TRUE(log().contains("sensor: ojos detected=1 objects=jugador"));
}

}  // namespace
}  // namespace rf
