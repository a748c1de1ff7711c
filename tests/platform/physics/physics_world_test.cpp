// Bodies of the physics world: falling and resting, layers, enabling, types, forces and the
// explosion push.
#include "platform/physics/physics_world.hpp"

#include "platform/physics/physics_scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace rf {
namespace {

using test::PhysicsScene;

// One shape and where it should settle. Box sizes are half extents, so a box rests at its y value.
// The offset sphere's centre lies 1 above the origin, so resting at 0.5 puts the origin at -0.5.
struct RestCase {
  const char* name;
  ShapeDesc shape;
  float restY;  // height of the body's origin once it rests on the floor
};

class RestOnFloor : public ::testing::TestWithParam<RestCase> {};

TEST_P(RestOnFloor, FallsAndComesToRest) {
  PhysicsScene s;
  BodyDesc d;
  d.type = BodyType::Dynamic;
  d.position = {20, 6, 20};
  d.shapes = {GetParam().shape};
  const BodyId id = s.world.createBody(d);
  // The early check catches a body that never moves, which the small final tolerance alone would
  // not explain.
  s.run(0.5f);
  EXPECT_LT(s.world.position(id).y, 6.0f) << "gravity pulls it down";
  s.run(4);
  EXPECT_NEAR(s.world.position(id).y, GetParam().restY, 0.03f);
  // Height is zeroed out, so this measures sideways drift alone: a symmetric shape dropped
  // straight down should not wander.
  EXPECT_LT(glm::length(Vec3(s.world.position(id).x - 20, 0, s.world.position(id).z - 20)), 0.3f);
  // A body merely passing through the right height would still be moving.
  EXPECT_NEAR(glm::length(s.world.linearVelocity(id)), 0, 0.05f);
}

// The generator turns each row's name into part of the test name, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RestOnFloor,
    ::testing::Values(RestCase{"sphere", ShapeDesc::sphere(0.5f), 0.5f},
                      RestCase{"box", ShapeDesc::box({0.3f, 0.2f, 0.3f}), 0.2f},
                      RestCase{"small_box", ShapeDesc::box({0.05f, 0.05f, 0.05f}), 0.05f},
                      RestCase{"capsule_lying", ShapeDesc::capsule(0.25f, 1.5f, 0), 0.25f},
                      RestCase{"offset_sphere", ShapeDesc::sphere(0.5f, {0, 1, 0}), -0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// Bodies come and go all match long (pooled shots, respawns): every survivor must still be found
// by its id, and no gone one, however the ids that came before and after it went.
TEST(PhysicsWorld, BodiesStayFoundByIdThroughManyComingAndGoing) {
  PhysicsWorld w;
  std::vector<std::pair<BodyId, float>> alive;
  std::vector<BodyId> gone;
  // A fixed seed makes every run destroy the same bodies in the same order. Unsigned arithmetic
  // wraps on overflow, which the generator relies on.
  std::uint32_t lcg = 12345;
  auto next = [&] { return lcg = lcg * 1664525u + 1013904223u; };
  // Few alive among many ids: ids wrap around the table and share slots.
  for (int round = 0; round < 40; ++round) {
    // Each round adds 150 and removes 140, a net gain of 10. After 40 rounds 400 bodies live and
    // 5600 of the 6000 ids are gone.
    for (int i = 0; i < 150; ++i) {
      BodyDesc d;
      d.type = BodyType::Static;
      // Alive plus gone is the number created so far, so each body has its own x. An id that led
      // to another body would show up as a wrong position.
      d.position = {static_cast<float>(alive.size() + gone.size()), 0, 0};
      d.shapes = {ShapeDesc::sphere(0.5f)};
      alive.emplace_back(w.createBody(d), d.position.x);
    }
    for (int i = 0; i < 140 && !alive.empty(); ++i) {
      // The remainder needs a non-empty list, which the loop condition ensures.
      const std::size_t k = next() % alive.size();
      w.destroyBody(alive[k].first);
      // The id is noted before the erase, after which index k means another body.
      gone.push_back(alive[k].first);
      alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  // The count is checked first: a mismatch makes the lookups below meaningless.
  ASSERT_EQ(w.bodyCount(), alive.size());
  for (const auto& [id, x] : alive) {
    ASSERT_TRUE(w.exists(id)) << id;
    EXPECT_FLOAT_EQ(w.position(id).x, x) << id;
  }
  // This also demands that ids are not handed out again, since a reused one would exist here.
  for (BodyId id : gone) EXPECT_FALSE(w.exists(id)) << id;
  // Zero must not name a body, even after thousands of creations.
  EXPECT_FALSE(w.exists(0));
}

TEST(PhysicsWorld, MultiShapeBodyRestsOnItsLowestShapeAndKeepsItsOrigin) {
  PhysicsScene s;
  BodyDesc d;
  d.type = BodyType::Dynamic;
  d.position = {20, 3, 20};
  // Without this the narrow stack could topple and its origin would leave the floor.
  d.freezeRotation = true;
  // The box spans local y = 0 to 1 and the sphere sits on it from 1 to 1.5. The lowest point is
  // therefore the origin itself, which must end at y = 0.
  d.shapes = {ShapeDesc::box({0.5f, 0.5f, 0.5f}, {0, 0.5f, 0}), ShapeDesc::sphere(0.25f, {0, 1.25f, 0})};
  const BodyId id = s.world.createBody(d);
  // Position means the body's origin, not its centre of mass: the box's centre is at 3.5 and the
  // sphere's at 4.25, yet 3 is reported.
  EXPECT_NEAR(s.world.position(id).y, 3, 1e-5f);
  EXPECT_GT(s.world.centerOfMass(id).y, 3.5f) << "the centre of mass sits between the shapes";
  s.run(3);
  EXPECT_NEAR(s.world.position(id).y, 0, 0.03f);
}

// The layers of a ball and a floor, whether layer 2 is cut off from itself, and whether the ball
// should land.
struct LayerCase {
  const char* name;
  int bodyLayer, floorLayer;
  bool switchOff22;
  bool restsOnFloor;
};

class LayerMatrix : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerMatrix, DecidesWhetherABodyLands) {
  const LayerCase& c = GetParam();
  PhysicsWorld w;
  // The matrix is set before either body exists, so this covers filtering of new pairs; changing
  // layers of existing bodies has its own test.
  if (c.switchOff22) w.setLayerCollision(2, 2, false);
  BodyDesc floor;
  floor.layer = c.floorLayer;
  floor.position = {0, -0.5f, 0};
  // Half a metre of half height around y = -0.5 puts the top at y = 0, so a ball of radius 0.5
  // rests at 0.5.
  floor.shapes = {ShapeDesc::box({10, 0.5f, 10})};
  w.createBody(floor);
  BodyDesc ball;
  ball.type = BodyType::Dynamic;
  ball.layer = c.bodyLayer;
  ball.position = {0, 2, 0};
  ball.shapes = {ShapeDesc::sphere(0.5f)};
  const BodyId id = w.createBody(ball);
  // 100 steps of 0.02 s are 2 s: time to land and settle, or to fall far past -1 when nothing
  // stops the ball.
  for (int i = 0; i < 100; ++i) w.step(0.02f);
  if (c.restsOnFloor)
    EXPECT_NEAR(w.position(id).y, 0.5f, 0.03f);
  else
    EXPECT_LT(w.position(id).y, -1.0f);
}

// Switching off 2 with 2 must leave 2 with 0 alone, and the last two rows swap body and floor to
// show that the order does not matter.
INSTANTIATE_TEST_SUITE_P(Pairs, LayerMatrix,
                         ::testing::Values(LayerCase{"default_pairs_collide", 2, 2, false, true},
                                           LayerCase{"two_with_two_switched_off", 2, 2, true, false},
                                           LayerCase{"two_with_zero_still_collides", 2, 0, true, true},
                                           LayerCase{"zero_with_two_still_collides", 0, 2, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorld, LayerMatrixIsSymmetricAndReadable) {
  PhysicsWorld w;
  // One call has to clear both directions: the queries below ask in both orders, and layer 9's
  // mask must lack bit 3 and nothing else.
  w.setLayerCollision(3, 9, false);
  EXPECT_FALSE(w.layersCollide(9, 3));
  EXPECT_FALSE(w.layersCollide(3, 9));
  EXPECT_TRUE(w.layersCollide(3, 3));
  EXPECT_EQ(w.collisionMask(9), kAllLayers & ~layerBit(3));
  // The pair is given in reverse, and switching it on must still undo the earlier call.
  w.setLayerCollision(9, 3, true);
  EXPECT_TRUE(w.layersCollide(3, 9));
  w.setLayerCollision(-1, 40, false);  // out of range: ignored
  EXPECT_EQ(w.collisionMask(0), kAllLayers);
}

TEST(PhysicsWorld, ChangingALayerAtRunTimeRefiltersExistingPairs) {
  PhysicsScene s;
  s.world.setLayerCollision(2, 2, false);
  // The floor changes layer while the ball keeps its default, so the pair is 2 with 0 and still
  // collides.
  s.world.setLayer(s.floor, 2);
  const BodyId ball = s.dynamicSphere({20, 0.5f, 20});
  s.run(0.5f);
  EXPECT_NEAR(s.world.position(ball).y, 0.5f, 0.03f) << "layer 0 lands on a layer 2 floor";
  // The ball is already resting in contact, so the change must drop that contact as well as filter
  // future ones.
  s.world.setLayer(ball, 2);
  s.run(0.5f);
  EXPECT_LT(s.world.position(ball).y, 0.0f) << "now both are on layer 2: it drops through";
}

TEST(PhysicsWorld, DisablingTheFloorWakesWhatRestsOnIt) {
  PhysicsScene s;
  const BodyId ball = s.dynamicSphere({20, 0.5f, 20});
  s.run(5);
  // Without a sleeping ball the rest would not test waking at all, so the test stops here if it is
  // awake.
  ASSERT_TRUE(s.world.sleeping(ball)) << "a body at rest goes to sleep";
  // Nothing touches the ball itself; losing its support has to wake it.
  s.world.setEnabled(s.floor, false);
  s.run(0.5f);
  EXPECT_LT(s.world.position(ball).y, -0.2f);
  s.world.setEnabled(s.floor, true);
  EXPECT_TRUE(s.world.enabled(s.floor));
}

TEST(PhysicsWorld, KinematicBodyIsNotMovedByGravityAndPushesDynamicOnes) {
  PhysicsScene s;
  BodyDesc k;
  k.type = BodyType::Kinematic;
  k.position = {20, 1, 20};
  k.shapes = {ShapeDesc::box({0.5f, 0.5f, 0.5f})};
  const BodyId paddle = s.world.createBody(k);
  // The ball's near side is at 21.6 - 0.5 = 21.1 and the paddle's face starts at 20.5, so they
  // begin apart and the push comes from the motion.
  const BodyId ball = s.dynamicSphere({21.6f, 0.5f, 20});
  for (int i = 0; i < 50; ++i) {
    // The pose is set before each step, 0.05 m per 0.02 s or 2.5 m/s. The last one is x = 20 +
    // 0.05 * 49 = 22.45, with the face at 22.95, so the ball must have gone past 22.
    s.world.setPose(paddle, {20 + 0.05f * i, 1, 20}, Quat(1, 0, 0, 0));
    s.world.step(PhysicsScene::kDt);
  }
  EXPECT_NEAR(s.world.position(paddle).y, 1, 1e-5f);
  EXPECT_GT(s.world.position(ball).x, 22.0f) << "the moving paddle shoved the ball";
}

TEST(PhysicsWorld, SwitchingToKinematicFreezesAndBackToDynamicFalls) {
  PhysicsScene s;
  const BodyId ball = s.dynamicSphere({20, 5, 20});
  s.world.setType(ball, BodyType::Kinematic);
  s.run(1);
  EXPECT_NEAR(s.world.position(ball).y, 5, 1e-4f);
  s.world.setType(ball, BodyType::Dynamic);
  // Gravity goes off before any step runs as dynamic, so the ball should show no motion gathered
  // during its kinematic second.
  s.world.setUseGravity(ball, false);
  s.run(0.5f);
  EXPECT_NEAR(s.world.position(ball).y, 5, 1e-3f) << "no gravity: it floats";
  s.world.setUseGravity(ball, true);
  s.run(0.5f);
  EXPECT_LT(s.world.position(ball).y, 4.5f);
}

// A push along x in one mode and the speed it should give.
struct ForceCase {
  const char* name;
  ForceMode mode;
  float amount;
  float deltaV;  // velocity gained by a 2 kg body over one 0.02 s step
};

class ForceModes : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceModes, ChangeVelocityByTheirRule) {
  PhysicsWorld w;
  // Without gravity the velocity comes from the push alone.
  w.setGravity({0, 0, 0});
  const BodyId id = w.createBody({.type = BodyType::Dynamic,
                                  .position = {0, 0, 0},
                                  .shapes = {ShapeDesc::sphere(0.5f)},
                                  .mass = 2,
                                  .angularDamping = 0});
  w.addForce(id, {GetParam().amount, 0, 0}, GetParam().mode);
  w.step(0.02f);
  EXPECT_NEAR(w.linearVelocity(id).x, GetParam().deltaV, 1e-3f);
  w.step(0.02f);
  EXPECT_NEAR(w.linearVelocity(id).x, GetParam().deltaV, 1e-3f) << "applied once, not every step";
}

// Force gives 100 * 0.02 / 2 = 1 and impulse 10 / 2 = 5, both divided by the mass. Acceleration
// gives 100 * 0.02 = 2 and velocity change 3, whatever the mass. Only the first and the
// acceleration depend on the step length.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModes,
                         ::testing::Values(ForceCase{"force", ForceMode::Force, 100, 1.0f},
                                           ForceCase{"acceleration", ForceMode::Acceleration, 100, 2.0f},
                                           ForceCase{"impulse", ForceMode::Impulse, 10, 5.0f},
                                           ForceCase{"velocity_change", ForceMode::VelocityChange, 3, 3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorld, TorqueSpinsAndFrozenRotationDoesNot) {
  PhysicsWorld w;
  w.setGravity({0, 0, 0});
  const BodyId free = w.createBody({.type = BodyType::Dynamic, .shapes = {ShapeDesc::box({0.5f, 0.5f, 0.5f})}});
  const BodyId frozen = w.createBody({.type = BodyType::Dynamic,
                                      .position = {5, 0, 0},
                                      .shapes = {ShapeDesc::box({0.5f, 0.5f, 0.5f})},
                                      .freezeRotation = true});
  // Both boxes get the same angular impulse and stand 5 m apart, so the frozen rotation is what
  // makes the results differ.
  w.addTorque(free, {0, 0, 5}, ForceMode::Impulse);
  w.addTorque(frozen, {0, 0, 5}, ForceMode::Impulse);
  w.step(0.02f);
  EXPECT_GT(w.angularVelocity(free).z, 1.0f);
  EXPECT_NEAR(glm::length(w.angularVelocity(frozen)), 0, 1e-6f);
}

TEST(PhysicsWorld, ForcesOnStaticAndKinematicBodiesAreIgnored) {
  PhysicsScene s;
  BodyDesc k;
  k.type = BodyType::Kinematic;
  k.position = {20, 3, 20};
  k.shapes = {ShapeDesc::sphere(0.5f)};
  const BodyId kin = s.world.createBody(k);
  s.world.addForce(kin, {0, 1000, 0}, ForceMode::Impulse);
  s.world.addForce(s.floor, {0, 1000, 0}, ForceMode::Impulse);
  // A velocity of 5 m/s over the 0.2 s run would carry the body 1 m, so x staying at 20 shows that
  // it was ignored.
  s.world.setLinearVelocity(kin, {5, 0, 0});
  s.run(0.2f);
  EXPECT_NEAR(s.world.position(kin).y, 3, 1e-5f);
  EXPECT_NEAR(s.world.position(kin).x, 20, 1e-5f);
  EXPECT_NEAR(s.world.position(s.floor).y, -0.5f, 1e-5f);
}

// Velocity a 1 kg ball gains from one explosion applied as an impulse.
Vec3 kick(const Vec3& ball, const Vec3& center, float force, float radius, float upwards) {
  // Each call builds its own world, so no kick can influence the next.
  PhysicsWorld w;
  w.setGravity({0, 0, 0});
  const BodyId id = w.createBody({.type = BodyType::Dynamic, .position = ball, .shapes = {ShapeDesc::sphere(0.5f)}});
  w.addExplosionForce(id, force, center, radius, upwards, ForceMode::Impulse);
  w.step(0.02f);
  return w.linearVelocity(id);
}

TEST(PhysicsWorld, ExplosionPushesAwayWithLinearFalloffFromTheNearestSurface) {
  // The ball's surface is 2.5 m from the centre: 1 - 2.5 / 10 of the force.
  const Vec3 v = kick({3, 0, 0}, {0, 0, 0}, 20, 10, 0);
  // Falloff leaves 0.75 of 20, so 15 for a body of 1 kg.
  EXPECT_NEAR(v.x, 20 * 0.75f, 1e-3f);
  EXPECT_NEAR(v.y, 0, 1e-4f);
  // The surface is 7.5 m away, leaving a quarter: 5. In the next line it is 10.5 m away, outside
  // the radius of 10.
  EXPECT_NEAR(glm::length(kick({0, 0, -8}, {0, 0, 0}, 20, 10, 0)), 20 * 0.25f, 1e-3f);
  EXPECT_NEAR(glm::length(kick({0, 0, 11}, {0, 0, 0}, 20, 10, 0)), 0, 1e-6f) << "beyond the radius";
  EXPECT_NEAR(glm::length(kick({0, 0, 50}, {0, 0, 0}, 20, 0, 0)), 20, 1e-3f) << "radius 0: full force";
}

TEST(PhysicsWorld, ExplosionUpwardsModifierLiftsLevelBodies) {
  // The ball is level with the centre, so without the modifier y would stay 0 as in the test
  // above. The push outwards must survive the lift.
  const Vec3 v = kick({3, 0, 0}, {0, 0, 0}, 20, 10, 2);
  EXPECT_GT(v.y, 0.5f);
  EXPECT_GT(v.x, 0.0f);
  // The centre lies 0.1 m from the ball's middle, inside its radius of 0.5, so there is no
  // distance to fall off over. Only the strength is checked, not the direction.
  const Vec3 inside = kick({0, 0, 0}, {0.1f, 0, 0}, 20, 10, 0);
  EXPECT_NEAR(glm::length(inside), 20, 1e-3f) << "from inside: full force, still some direction";
}

TEST(PhysicsWorld, BadInputIsRefusedWithoutHarm) {
  PhysicsScene s;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const BodyId ball = s.dynamicSphere({20, 0.5f, 20});
  // Each bad call must leave the ball as it was; a single NaN taken into its state would spread
  // through later steps.
  s.world.setPose(ball, {nan, 0, 0}, Quat(1, 0, 0, 0));
  s.world.addForce(ball, {nan, 0, 0});
  s.world.setLinearVelocity(ball, {0, nan, 0});
  s.world.step(nan);
  s.world.step(-1);
  s.run(0.2f);
  EXPECT_NEAR(s.world.position(ball).x, 20, 1e-3f);
  EXPECT_FALSE(std::isnan(s.world.position(ball).y));

  BodyDesc odd;
  odd.type = BodyType::Dynamic;
  odd.position = {10, 2, 10};
  // A zero quaternion has no direction and cannot be normalised into a rotation.
  odd.rotation = Quat(0, 0, 0, 0);
  odd.mass = -3;
  // Negative, zero and NaN sizes arrive together with the negative mass, and the body must still
  // keep a finite height.
  odd.shapes = {ShapeDesc::box({-1, 0, nan}), ShapeDesc::capsule(-1, nan)};
  const BodyId weird = s.world.createBody(odd);
  s.run(0.5f);
  EXPECT_FALSE(std::isnan(s.world.position(weird).y));

  auto mesh = std::make_shared<TriangleMesh>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {nan, 0, 0}};
  // With four vertices, index 7 is out of range, and vertex 3 has a NaN coordinate. These meshes
  // have no expectation of their own: creating them and stepping must simply finish.
  mesh->indices = {0, 1, 2, 0, 1, 7, 0, 3, 1, 2};  // a good triangle, two bad ones and a stray index
  s.world.createBody({.shapes = {ShapeDesc::triangles(mesh)}});
  s.world.createBody({.shapes = {ShapeDesc::triangles(std::make_shared<TriangleMesh>())}});
  s.world.createBody({.shapes = {ShapeDesc::triangles(nullptr)}});
  s.run(0.1f);

  s.world.destroyBody(ball);
  // Destroying an id that is already gone must do nothing.
  s.world.destroyBody(ball);
  s.world.setEnabled(12345, false);
  EXPECT_FALSE(s.world.exists(ball));
  // An id that names no body reads as the zero vector, and disabling it just above has no effect.
  EXPECT_EQ(s.world.position(12345), Vec3(0));
}

TEST(PhysicsWorld, BodyWithoutShapesStaysOutUntilItGetsSome) {
  PhysicsScene s;
  const BodyId id = s.world.createBody({.type = BodyType::Dynamic, .position = {20, 2, 20}});
  s.run(0.5f);
  // With no shapes the body is not simulated, so it does not even fall although it is dynamic.
  EXPECT_NEAR(s.world.position(id).y, 2, 1e-5f);
  // Giving it a shape brings it in where it was left, and it then falls from y = 2 to rest at the
  // sphere's radius.
  s.world.setShapes(id, {ShapeDesc::sphere(0.5f)});
  s.run(3);
  EXPECT_NEAR(s.world.position(id).y, 0.5f, 0.03f);
}

}  // namespace
}  // namespace rf
