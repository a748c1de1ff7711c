// Contact events of the physics step: trigger enter/stay/exit in order, teleports, disabling and
// destroying inside a trigger, collision enter, groups and the layer matrix.
#include "platform/physics/physics_world.hpp"

#include "platform/physics/physics_scene.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rf {
namespace {

using test::PhysicsScene;

// The events touching `body`, one letter each: E enter, S stay, X exit, C collision.
std::string letters(const PhysicsWorld& w, BodyId body) {
  // Builds a compact record of the last step, in the order the world lists its events. An empty
  // string means that the step reported nothing for this body, and more than one letter means
  // several contacts in that step.
  std::string out;
  for (const ContactEvent& e : w.contactEvents()) {
    // The body may be on either side of an event, so both are compared.
    if (e.a.body != body && e.b.body != body) continue;
    switch (e.kind) {
      case ContactKind::TriggerEnter: out += 'E'; break;
      case ContactKind::TriggerStay: out += 'S'; break;
      case ContactKind::TriggerExit: out += 'X'; break;
      case ContactKind::CollisionEnter: out += 'C'; break;
    }
  }
  return out;
}

// The trigger tests share this scene: one small box that starts clear of the trigger and is placed
// by hand, so that each step's events depend on where the test put it.
struct TriggerScene : PhysicsScene {
  BodyId mover = 0;
  explicit TriggerScene(BodyType type = BodyType::Kinematic, int layer = 0) {
    BodyDesc d;
    d.type = type;
    d.layer = layer;
    // Without this the dynamic mover would fall on its own between placements.
    d.useGravity = false;
    d.position = {0, 1, 4};  // 6 m before the trigger box around (0, 1, 10)
    d.shapes = {ShapeDesc::box({0.25f, 0.25f, 0.25f})};
    mover = world.createBody(d);
  }
  // One step; the events of `mover` in it.
  std::string stepAt(const Vec3& p) {
    // setPose teleports the mover, and the overlap is noticed by the step that follows. The events
    // must be read before the next step, because they describe one step.
    world.setPose(mover, p, Quat(1, 0, 0, 0));
    world.step(kDt);
    return letters(world, mover);
  }
  // Leaves the mover where it is, to see what an unchanged overlap reports.
  std::string stepped() {
    world.step(kDt);
    return letters(world, mover);
  }
};

TEST(Contacts, WalkingThroughATriggerGivesEnterStaysThenOneExit) {
  TriggerScene s;
  std::string seen;
  // Thirteen steps, each closed by a bar so that silent ones still count. z = 7 to 8.5 is outside,
  // 9 enters, 9.5 to 11 stay, 11.5 exits, and the last three are silent. The odd upper bound keeps
  // z = 13 in the loop.
  for (float z = 7; z <= 13.01f; z += 0.5f) seen += s.stepAt({0, 1, z}) + "|";
  // The box (half 0.25) overlaps the trigger (z 9..11) from z 8.75 to z 11.25.
  EXPECT_EQ(seen, "||||E|S|S|S|S|X||||");
}

TEST(Contacts, TriggerSideComesFirstAndBothSidesAreNamed) {
  TriggerScene s;
  s.stepAt({0, 1, 10});
  ASSERT_EQ(s.world.contactEvents().size(), 1u);
  const ContactEvent& e = s.world.contactEvents()[0];
  EXPECT_EQ(e.kind, ContactKind::TriggerEnter);
  EXPECT_EQ(e.a.body, s.trigger);
  EXPECT_EQ(e.b.body, s.mover);
}

TEST(Contacts, TeleportingInAndOutIsSeenOnTheNextStep) {
  TriggerScene s;
  EXPECT_EQ(s.stepAt({0, 1, -20}), "");
  // Nothing is reported for the path between the two places: the pair is judged by where the mover
  // stands at the step.
  EXPECT_EQ(s.stepAt({0, 1, 10}), "E");
  EXPECT_EQ(s.stepped(), "S");
  EXPECT_EQ(s.stepped(), "S") << "stay comes every step, moving or not";
  EXPECT_EQ(s.stepAt({30, 1, 30}), "X");
  EXPECT_EQ(s.stepped(), "");
  EXPECT_EQ(s.stepAt({0, 1, 10}), "E") << "and in again";
}

TEST(Contacts, AStayCheckDropsOnlyTheStaysItRefuses) {
  TriggerScene s;
  struct Asked {
    BodyId volume = 0, other = 0;
    bool answer = false;
    int times = 0;
  } asked;
  // The check is a plain function with a context pointer, so the lambda may not capture anything
  // and reaches its record through the second argument.
  s.world.setStayCheck(
      [](void* context, const ShapeRef& volume, const ShapeRef& other) {
        auto& a = *static_cast<Asked*>(context);
        a.volume = volume.body, a.other = other.body, ++a.times;
        return a.answer;
      },
      &asked);
  EXPECT_EQ(s.stepAt({0, 1, 10}), "E") << "entering is not asked about";
  EXPECT_EQ(asked.times, 0);
  // Refusing drops the report but not the pair. That is why the next accepted step gives a stay
  // and not a second enter.
  EXPECT_EQ(s.stepped(), "");
  EXPECT_EQ(asked.times, 1);
  EXPECT_EQ(asked.volume, s.trigger);
  EXPECT_EQ(asked.other, s.mover);
  asked.answer = true;
  EXPECT_EQ(s.stepped(), "S");
  asked.answer = false;
  EXPECT_EQ(s.stepAt({30, 1, 30}), "X") << "leaving is not asked about either";
  // One question for the refused stay and one for the accepted stay. The enter and the exit added
  // none.
  EXPECT_EQ(asked.times, 2);
}

TEST(Contacts, DisablingOrDestroyingInsideGivesNoExit) {
  TriggerScene s;
  s.stepAt({0, 1, 10});
  s.world.setEnabled(s.mover, false);
  EXPECT_EQ(s.stepped(), "");
  // A fresh enter, and not a stay, shows that disabling made the world forget the pair instead of
  // pausing it.
  s.world.setEnabled(s.mover, true);
  EXPECT_EQ(s.stepped(), "E") << "enabled again inside: a fresh enter";
  s.world.destroyBody(s.mover);
  s.world.step(PhysicsScene::kDt);
  EXPECT_TRUE(s.world.contactEvents().empty());
  s.world.setEnabled(s.trigger, false);  // the volume itself going away is silent too
  s.world.step(PhysicsScene::kDt);
  EXPECT_TRUE(s.world.contactEvents().empty());
}

TEST(Contacts, DisablingTheTriggerInsideGivesNoExit) {
  TriggerScene s;
  s.stepAt({0, 1, 10});
  // The same rule seen from the other side: switching off the volume, with the mover still inside,
  // also forgets the pair silently.
  s.world.setEnabled(s.trigger, false);
  EXPECT_EQ(s.stepped(), "");
  s.world.setEnabled(s.trigger, true);
  EXPECT_EQ(s.stepped(), "E");
}

TEST(Contacts, ChangesThatKeepThePairOverlappingKeepStaying) {
  TriggerScene s;
  s.stepAt({0, 1, 10});
  // The new layer may still meet the trigger's, so the pair must carry over. Dropping and finding
  // it again would show up as a second enter.
  s.world.setLayer(s.mover, 5);
  EXPECT_EQ(s.stepped(), "S");
  s.world.setShapes(s.trigger, {ShapeDesc::box({1.5f, 1.5f, 1.5f})});
  EXPECT_EQ(s.stepped(), "S") << "a volume that grows keeps its guests";
  // The small box sits 5 m off the trigger's centre, around z = 5, far from the mover at 10.
  // Unlike disabling, a reshape that ends the overlap reports an exit.
  s.world.setShapes(s.trigger, {ShapeDesc::box({0.1f, 0.1f, 0.1f}, {0, 0, -5})});
  EXPECT_EQ(s.stepped(), "X") << "one that shrinks away lets them out";
}

// One combination of body type and layers, with whether the mover should raise an enter.
// switchOff22 turns off contacts between layer 2 and itself.
struct PairRuleCase {
  const char* name;
  BodyType moverType;
  int moverLayer, triggerLayer;
  bool switchOff22;
  bool events;
};

class TriggerPairs : public ::testing::TestWithParam<PairRuleCase> {};

TEST_P(TriggerPairs, FollowTypesAndTheLayerMatrix) {
  const PairRuleCase& c = GetParam();
  TriggerScene s(c.moverType, c.moverLayer);
  // The switch affects just the pair 2 and 2. A mover on layer 2 still enters a trigger on layer 0
  // with it off, and the last case shows that 2 meets 2 when nothing is switched.
  if (c.switchOff22) s.world.setLayerCollision(2, 2, false);
  s.world.setLayer(s.trigger, c.triggerLayer);
  EXPECT_EQ(s.stepAt({0, 1, 10}), c.events ? "E" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TriggerPairs,
    ::testing::Values(PairRuleCase{"kinematic_enters", BodyType::Kinematic, 0, 0, false, true},
                      PairRuleCase{"dynamic_enters", BodyType::Dynamic, 0, 0, false, true},
                      PairRuleCase{"static_never_enters", BodyType::Static, 0, 0, false, false},
                      PairRuleCase{"two_in_two_off", BodyType::Kinematic, 2, 2, true, false},
                      PairRuleCase{"player_on_two_meets_zone_on_zero", BodyType::Kinematic, 2, 0, true, true},
                      PairRuleCase{"two_in_two_on_by_default", BodyType::Kinematic, 2, 2, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Contacts, AShapeOnALayerThatDoesNotMeetTheTriggerIsSilent) {
  TriggerScene s;
  s.world.setLayerCollision(2, 2, false);
  s.world.setLayer(s.trigger, 2);
  // This shape names no layer of its own, so it follows its body. The second shape below does name
  // one, and that overrides the body's layer 0.
  s.world.setShapes(s.mover, {ShapeDesc::box({0.25f, 0.25f, 0.25f})});
  EXPECT_EQ(s.stepAt({0, 1, 10}), "E") << "the mover's shape takes its body's layer 0";
  ShapeDesc onTwo = ShapeDesc::box({0.25f, 0.25f, 0.25f});
  onTwo.layer = 2;
  s.world.setShapes(s.mover, {onTwo});
  // The mover leaves first and this step's events are ignored. Coming back would then have to give
  // a new enter if the layers still met.
  s.stepAt({30, 1, 30});
  EXPECT_EQ(s.stepAt({0, 1, 10}), "") << "its shape is on layer 2 now";
}

TEST(Contacts, MovedKinematicBodiesPushWhatTheyMeet) {
  PhysicsScene s;
  const BodyId paddle = s.world.createBody({.type = BodyType::Kinematic,
                                            .position = {20, 0.5f, 20},
                                            .shapes = {ShapeDesc::box({0.5f, 0.5f, 0.5f})}});
  const BodyId ball = s.dynamicSphere({21.6f, 0.5f, 20});
  for (int i = 1; i <= 20; ++i) {
    // movePose differs from setPose in that the step sees a motion, which gives the paddle a
    // velocity to pass on. Its face travels from x = 20.5 to 21.5.
    s.world.movePose(paddle, {20 + 0.05f * i, 0.5f, 20}, Quat(1, 0, 0, 0));
    s.world.step(PhysicsScene::kDt);
  }
  EXPECT_GT(s.world.linearVelocity(ball).x, 1.0f) << "moved, not teleported: it carries velocity";
}

TEST(Contacts, SameGroupNeverTouches) {
  PhysicsScene s;
  BodyDesc body;
  body.type = BodyType::Dynamic;
  body.group = 7;
  body.position = {20, 5, 20};
  body.shapes = {ShapeDesc::sphere(0.5f)};
  const BodyId rb = s.world.createBody(body);
  BodyDesc rider;
  rider.type = BodyType::Kinematic;
  rider.trigger = true;
  // Both bodies share group 7 and the same centre, so they overlap fully. The group is what keeps
  // them silent.
  rider.group = 7;
  rider.position = {20, 5, 20};
  rider.shapes = {ShapeDesc::sphere(1)};
  s.world.createBody(rider);
  s.world.step(PhysicsScene::kDt);
  EXPECT_EQ(letters(s.world, rb), "");
}

TEST(Contacts, LandingGivesOneCollisionEnterWithPointAndNormal) {
  PhysicsScene s;
  const BodyId ball = s.dynamicSphere({20, 1.5f, 20});
  std::string seen;
  const ContactEvent* landing = nullptr;
  ContactEvent copy;
  for (int i = 0; i < 150; ++i) {
    s.world.step(PhysicsScene::kDt);
    const std::string l = letters(s.world, ball);
    if (!l.empty() && !landing) {
      // The event list belongs to the world and changes with each step, so the first landing is
      // copied. The pointer then aims at the copy and also marks that a landing was found.
      copy = s.world.contactEvents()[0];
      landing = &copy;
    }
    seen += l;
  }
  EXPECT_EQ(seen, "C") << "resting on the floor is one contact, not one per step";
  ASSERT_NE(landing, nullptr);
  // The two bodies of a collision may come in either order. The checks below flip the sign when
  // the ball is b, so that up and down mean the same in both cases.
  const bool ballFirst = landing->a.body == ball;
  EXPECT_EQ(ballFirst ? landing->b.body : landing->a.body, s.floor);
  EXPECT_NEAR(landing->point.y, 0, 0.05f);
  EXPECT_NEAR(std::abs(landing->normal.y), 1, 1e-3f);
  EXPECT_GT(landing->normal.y * (ballFirst ? 1 : -1), 0) << "the normal points from b to a";
  // The relative velocity is read as a minus b. With the ball as a, falling gives a negative y.
  // With the floor as a it is positive, and the flip makes it negative again.
  EXPECT_LT(landing->relativeVelocity.y * (ballFirst ? 1 : -1), -2.0f) << "it was falling when it hit";
}

TEST(Contacts, BouncingBodyCollidesAgainAfterLeavingTheFloor) {
  // A world of its own, so that the floor can have a high restitution like the ball's. The floor's
  // top is at y = 0.
  PhysicsWorld w;
  w.createBody({.position = {0, -0.5f, 0}, .shapes = {ShapeDesc::box({5, 0.5f, 5})}, .restitution = 0.9f});
  const BodyId ball = w.createBody({.type = BodyType::Dynamic,
                                    .position = {0, 3, 0},
                                    .shapes = {ShapeDesc::sphere(0.5f)},
                                    .restitution = 0.9f});
  std::string seen;
  for (int i = 0; i < 200; ++i) {
    w.step(PhysicsScene::kDt);
    seen += letters(w, ball);
  }
  // The string gains a letter only for a reported contact, so its length counts the landings. A
  // ball that came to rest after the first would give one.
  EXPECT_GE(seen.size(), 3u) << "every bounce is a new contact";
}

// A fast small body (swept against tunnelling) destroyed in the step it touches the wall, the
// way a missile goes back to its pool from its collision; then the wall goes and the world
// ends. The swept contacts of that step used to keep naming the freed body.
TEST(Contacts, AFastBodyDestroyedWhileTouchingLeavesNothingBehind) {
  // Both orders are run because leftover contacts could be cleared by a step in between, which
  // would hide trouble in the direct case.
  for (const bool stepBetween : {false, true}) {
    SCOPED_TRACE(stepBetween ? "a step before the wall goes" : "the wall goes at once");
    PhysicsScene s;
    // A missile's body: a small sphere that does not turn, at 24 m/s toward the wall's face at
    // x = 4.5, ending on the step it touches.
    const BodyId missile = s.world.createBody({.type = BodyType::Dynamic,
                                               .position = {3, 2, 0},
                                               .shapes = {ShapeDesc::sphere(0.2f)},
                                               .useGravity = false,
                                               .freezeRotation = true});
    s.world.setLinearVelocity(missile, {24, 0, 0});
    std::string seen;
    // The loop ends on the very step that reports the hit, so the body is destroyed while that
    // contact is still current. Running on would let it bounce away first.
    for (int i = 0; i < 20 && seen.empty(); ++i) {
      s.world.step(PhysicsScene::kDt);
      seen = letters(s.world, missile);
    }
    ASSERT_EQ(seen, "C") << "it hit the wall";
    s.world.destroyBody(missile);
    if (stepBetween) s.world.step(PhysicsScene::kDt);
    s.world.destroyBody(s.wall);
    s.world.step(PhysicsScene::kDt);
    EXPECT_TRUE(s.world.contactEvents().empty());
    // The ball is dropped at x = 4.5, where the wall's face was. It can fall to its radius above
    // the floor only if the wall is really gone.
    const BodyId ball = s.dynamicSphere({4.5f, 2, 0}, 0.2f);
    s.run(1);
    EXPECT_NEAR(s.world.position(ball).y, 0.2f, 0.05f) << "the world still simulates";
  }
}

// Bodies left standing fall asleep and pairs where neither side moved are not looked at again,
// but what they report stays the same: a stay every step, and an exit or an enter on the step
// after either side is placed or reshaped.
struct StillCase {
  // leave is a plain function pointer, so the cases pass lambdas without captures and get the
  // scene as their argument. Each one ends the overlap without stepping.
  const char* name;
  void (*leave)(TriggerScene&);  // what ends the pair after a long rest
};

class StillPairs : public ::testing::TestWithParam<StillCase> {};

TEST_P(StillPairs, StayEveryStepThenEndOnTheNextStep) {
  TriggerScene s;
  EXPECT_EQ(s.stepAt({0, 1, 10}), "E");
  std::string stays;
  // The long rest gives the bodies time to fall asleep. Comparing the whole string catches a
  // missing stay as well as a stray exit or enter.
  for (int i = 0; i < 200; ++i) stays += s.stepped();
  EXPECT_EQ(stays, std::string(200, 'S'));
  GetParam().leave(s);
  EXPECT_EQ(s.stepped(), "X");
  // The exit comes once, and the pair is gone afterwards.
  EXPECT_EQ(s.stepped(), "");
}

// Both sides are covered, by placing and by reshaping, since each has to wake a pair that is no
// longer being looked at. The shrunk shapes also shift by 5 m: the mover's ends up around z = 15
// and the trigger's around z = 5.
INSTANTIATE_TEST_SUITE_P(
    Contacts, StillPairs,
    ::testing::Values(
        StillCase{"MoverMovedOut",
                  [](TriggerScene& s) { s.world.movePose(s.mover, {0, 1, 20}, Quat(1, 0, 0, 0)); }},
        StillCase{"MoverTeleportedOut",
                  [](TriggerScene& s) { s.world.setPose(s.mover, {0, 1, 20}, Quat(1, 0, 0, 0)); }},
        StillCase{"TriggerPlacedAway",
                  [](TriggerScene& s) { s.world.setPose(s.trigger, {0, 1, -20}, Quat(1, 0, 0, 0)); }},
        StillCase{"MoverShrunkAway",
                  [](TriggerScene& s) {
                    s.world.setShapes(s.mover, {ShapeDesc::box({0.1f, 0.1f, 0.1f}, {0, 0, 5})});
                  }},
        StillCase{"TriggerShrunkAway",
                  [](TriggerScene& s) {
                    s.world.setShapes(s.trigger, {ShapeDesc::box({0.1f, 0.1f, 0.1f}, {0, 0, -5})});
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Contacts, ComingAndGoingWhileTheBoundsStillOverlapIsSeen) {
  // Turned by 45 degrees the trigger's bounds reach past its faces: a mover in that corner is
  // outside the box, inside its bounds, and the pair stays in the broad phase throughout.
  TriggerScene s;
  const Quat turned = glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0));
  s.world.setPose(s.trigger, {0, 1, 10}, turned);
  EXPECT_EQ(s.stepAt({0, 1, 10}), "E");
  for (int i = 0; i < 200; ++i) s.stepped();
  // For a trigger of half size 1, the centre is 1.1 * 1.414 = 1.56 away along the diagonal, and
  // the mover's corner reaches back 0.35. That leaves 1.20, beyond the turned face at 1. Along x
  // its near side is at 0.85, within the turned bounds, which reach 1.41.
  s.world.movePose(s.mover, {1.1f, 1, 11.1f}, Quat(1, 0, 0, 0));
  EXPECT_EQ(s.stepped(), "X");
  for (int i = 0; i < 200; ++i) EXPECT_EQ(s.stepped(), "");
  // Squared up again, the trigger reaches 1 along x and z, past the mover's near sides at 0.85.
  // Just the trigger is touched here, so its change alone must bring the resting pair back.
  s.world.setPose(s.trigger, {0, 1, 10}, Quat(1, 0, 0, 0));
  EXPECT_EQ(s.stepped(), "E") << "the trigger turned onto the resting mover";
  for (int i = 0; i < 200; ++i) s.stepped();
  // The mover has now rested inside for 200 steps, and the turn must end the pair although the
  // mover itself did nothing.
  s.world.setPose(s.trigger, {0, 1, 10}, turned);
  EXPECT_EQ(s.stepped(), "X") << "and turned off it again";
}

TEST(Contacts, ATriggerPlacedOverABodyAtRestEntersAtOnce) {
  // A bot's sensor reaching a bot that has stood still for a while.
  TriggerScene s;
  s.stepAt({0, 1, 30});
  // The mover is far from the trigger at z = 10, so these steps have to be silent while it comes
  // to rest.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(s.stepped(), "");
  s.world.setPose(s.trigger, {0, 1, 30}, Quat(1, 0, 0, 0));
  EXPECT_EQ(s.stepped(), "E");
  EXPECT_EQ(s.stepped(), "S");
  // Writing the same pose may wake the body, but the overlap is unchanged, so the report must be a
  // stay and not an exit or a second enter.
  s.world.movePose(s.mover, {0, 1, 30}, Quat(1, 0, 0, 0));
  EXPECT_EQ(s.stepped(), "S") << "placed back where it stood: nothing changes";
}

TEST(Contacts, AKinematicTriggerRestingOnTheGroundStaysUntilMoved) {
  // A parked car's boarding volume on the ground.
  PhysicsScene s;
  // The box reaches from y = -0.25 to 2.25, so it dips below the floor's top at 0 and overlaps it.
  // The events are read from the floor's side.
  const BodyId volume = s.world.createBody({.type = BodyType::Kinematic,
                                            .position = {20, 1, 20},
                                            .shapes = {ShapeDesc::box({2, 1.25f, 3})},
                                            .trigger = true});
  s.world.step(PhysicsScene::kDt);
  EXPECT_EQ(letters(s.world, s.floor), "E");
  std::string stays;
  for (int i = 0; i < 200; ++i) {
    s.world.step(PhysicsScene::kDt);
    stays += letters(s.world, s.floor);
  }
  EXPECT_EQ(stays, std::string(200, 'S'));
  // At y = 10 the underside is at 8.75, well clear of the ground.
  s.world.movePose(volume, {20, 10, 20}, Quat(1, 0, 0, 0));
  s.world.step(PhysicsScene::kDt);
  EXPECT_EQ(letters(s.world, s.floor), "X");
}

TEST(Contacts, AKinematicBodyAtRestStillHoldsWhatLandsOnItAndPushesWhenMovedAgain) {
  PhysicsScene s;
  const BodyId block = s.world.createBody({.type = BodyType::Kinematic,
                                           .position = {20, 0.5f, 20},
                                           .shapes = {ShapeDesc::box({0.5f, 0.5f, 0.5f})}});
  // The block gets time to come to rest before the ball exists, so the landing has to work against
  // a body that has stopped being updated.
  s.run(4);
  const BodyId ball = s.dynamicSphere({20, 3, 20}, 0.25f);
  std::string seen;
  for (int i = 0; i < 150; ++i) {
    s.world.step(PhysicsScene::kDt);
    seen += letters(s.world, ball);
  }
  // Exactly one collision: the ball neither falls through the sleeping block nor reports the same
  // contact again while resting. Its centre ends at the block's top, 1.0, plus its radius, 0.25.
  EXPECT_EQ(seen, "C");
  EXPECT_NEAR(s.world.position(ball).y, 1.25f, 0.05f) << "it rests on the block";
  // The block will finish at (21, 0.5, 22) with its face at x = 21.5. This ball reaches back to
  // 21.1, so the block cannot complete its move without pushing it.
  const BodyId side = s.dynamicSphere({21.6f, 0.5f, 22}, 0.5f);
  // The second ball also settles first, so the block's movement has to wake it.
  s.run(4);
  for (int i = 1; i <= 20; ++i) {
    s.world.movePose(block, {20 + 0.05f * i, 0.5f, 20 + 0.1f * i}, Quat(1, 0, 0, 0));
    s.world.step(PhysicsScene::kDt);
  }
  EXPECT_GT(glm::length(s.world.linearVelocity(side)), 0.5f) << "woken by the move, it carries velocity";
}

// A sphere against a sphere or a capsule is worked out in closed form: the touching distance is
// the sum of the radii from the centre or from the capsule's axis, whichever side is the trigger.
struct RoundCase {
  const char* name;
  ShapeDesc trigger, mover;
  Quat moverTurn;
  Vec3 inside, outside;  // mover positions just within and just beyond touching
};

class RoundPairs : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundPairs, TouchExactlyAtTheSumOfTheRadii) {
  const RoundCase& c = GetParam();
  PhysicsScene s;
  s.world.createBody({.position = {20, 5, 20}, .shapes = {c.trigger}, .trigger = true});
  const BodyId mover = s.world.createBody(
      {.type = BodyType::Kinematic, .position = {20, 5, 40}, .rotation = c.moverTurn, .shapes = {c.mover}});
  // Adds the trigger's place to the offset, moves the mover there, and returns what that one step
  // reported.
  auto at = [&](const Vec3& p) {
    s.world.movePose(mover, Vec3(20, 5, 20) + p, c.moverTurn);
    s.world.step(PhysicsScene::kDt);
    return letters(s.world, mover);
  };
  EXPECT_EQ(at(c.outside), "");
  EXPECT_EQ(at(c.inside), "E");
  EXPECT_EQ(at(c.inside), "S");
  // A little further out than before, for instance 2.61 instead of 2.56, which still counts as
  // leaving.
  EXPECT_EQ(at(c.outside * 1.02f), "X");
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, RoundPairs,
    ::testing::Values(
        RoundCase{"SphereSphere", ShapeDesc::sphere(2), ShapeDesc::sphere(0.5f), Quat(1, 0, 0, 0), {0, 0, 2.45f},
                  {0, 0, 2.56f}},
        RoundCase{"SphereCapsuleEnd", ShapeDesc::sphere(2), ShapeDesc::capsule(0.4f, 2, 0), Quat(1, 0, 0, 0),
                  {2.95f, 0, 0}, {3.06f, 0, 0}},
        RoundCase{"SphereCapsuleSide", ShapeDesc::sphere(2), ShapeDesc::capsule(0.4f, 2, 0), Quat(1, 0, 0, 0),
                  {0.5f, 2.35f, 0}, {0.5f, 2.46f, 0}},
        RoundCase{"TurnedCapsule", ShapeDesc::sphere(2), ShapeDesc::capsule(0.4f, 2, 1),
                  glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)), {2.95f, 0, 0}, {3.06f, 0, 0}},
        RoundCase{"CapsuleTriggerSphere", ShapeDesc::capsule(0.4f, 2, 2), ShapeDesc::sphere(0.5f), Quat(1, 0, 0, 0),
                  {0, 0.85f, 0.6f}, {0, 0.96f, 0.6f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Contacts, ABallLandsAndRestsOnALyingCapsuleWhicheverCameFirst) {
  // Creation order can decide which body is a and which is b in the pair, so the result must hold
  // both ways.
  for (bool ballFirst : {false, true}) {
    SCOPED_TRACE(ballFirst ? "ball first" : "capsule first");
    PhysicsScene s;
    BodyId ball = 0;
    if (ballFirst) ball = s.dynamicSphere({20.1f, 3, 20}, 0.3f);
    s.world.createBody({.type = BodyType::Kinematic,
                        .position = {20, 1, 20},
                        .shapes = {ShapeDesc::capsule(0.5f, 3, 0)}});
    if (!ballFirst) ball = s.dynamicSphere({20.1f, 3, 20}, 0.3f);
    std::string seen;
    ContactEvent landing;
    for (int i = 0; i < 40; ++i) {
      s.world.step(PhysicsScene::kDt);
      // Keeps the first landing only. seen is still empty while this loop runs, because the step's
      // letters are added after it.
      for (const ContactEvent& e : s.world.contactEvents())
        if (e.kind == ContactKind::CollisionEnter && seen.empty()) landing = e;
      seen += letters(s.world, ball);
    }
    ASSERT_EQ(seen, "C");
    // The normal points from b to a, so it is turned round when the ball is b.
    const Vec3 up = landing.a.body == ball ? landing.normal : -landing.normal;
    EXPECT_GT(up.y, 0.95f) << "the normal points from the capsule up to the ball";
    // The capsule lies along x with its axis at y = 1, so its top is at 1.5 and the ball's radius
    // adds 0.3. The ball's x, 0.1 from the middle, is along the axis, so it does not roll off
    // sideways.
    EXPECT_NEAR(s.world.position(ball).y, 1.8f, 0.05f) << "on top of the capsule's side";
  }
}

TEST(Contacts, StaticSolidInsideStaticTriggerIsSilent) {
  PhysicsScene s;
  // The box lies wholly inside the trigger, so the silence comes from neither body being able to
  // move, not from a lack of overlap.
  s.staticBox({0, 1, 10}, {0.2f, 0.2f, 0.2f});
  s.world.step(PhysicsScene::kDt);
  EXPECT_EQ(letters(s.world, s.trigger), "");
}

}  // namespace
}  // namespace rf
