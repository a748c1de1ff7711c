// Scene queries: rays, all hits, lines, sphere casts and sphere overlaps, with masks, the
// default ray mask, triggers and the shape each hit names.
#include "platform/physics/physics_world.hpp"

#include "platform/physics/physics_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace rf {
namespace {

using test::PhysicsScene;

// Targets for the query tests, floating in a row along +z at x = -30, y = 5, clear of the rest of
// the level: a box on layer 0 at z = 5, a sphere on layer 2 at z = 10, a trigger on layer 4 at
// z = 15 and a box on layer 14 at z = 20.
constexpr float kX = -30, kY = 5;
Vec3 row(float z) { return {kX, kY, z}; }

// Each target carries the address of its own int as its tag. The ints' values are never read; only
// the addresses matter, as four distinct identities that a hit can be checked against.
struct QueryScene : PhysicsScene {
  BodyId box0, sphere2, trigger4, box14;
  int tagBox0 = 0, tagSphere = 0, tagTrigger = 0, tagBox14 = 0;
  QueryScene() {
    box0 = target(row(5), ShapeDesc::box({1, 1, 0.5f}), 0, false, &tagBox0);
    sphere2 = target(row(10), ShapeDesc::sphere(1), 2, false, &tagSphere);
    trigger4 = target(row(15), ShapeDesc::box({1, 1, 1}), 4, true, &tagTrigger);
    box14 = target(row(20), ShapeDesc::box({1, 1, 0.5f}), 14, false, &tagBox14);
  }
  // The shape comes by value so it can be tagged here without touching the caller's copy. The same
  // tag goes on both shape and body, which is what lets a test compare a hit's shapeUser with
  // world.user(body).
  BodyId target(const Vec3& at, ShapeDesc shape, int layer, bool trigger, int* tag) {
    shape.user = tag;
    BodyDesc d;
    d.position = at;
    d.shapes = {shape};
    d.layer = layer;
    d.trigger = trigger;
    d.user = tag;
    return world.createBody(d);
  }
};

// One ray along +z from row(startZ). When hits is false, distance and which are not read, so those
// rows just hold zeros there.
struct RayCase {
  const char* name;
  QueryFilter filter;
  float startZ;
  bool hits;
  float distance;  // from the ray origin to the surface
  int which;       // 0 box0, 2 sphere2, 4 trigger4, 14 box14
};

class Raycasts : public ::testing::TestWithParam<RayCase> {};

TEST_P(Raycasts, FindTheNearestAllowedSurface) {
  QueryScene s;
  const RayCase& c = GetParam();
  // The direction is a unit vector along +z, so the distance travelled is also the change in z.
  // That is why the hit point is expected at startZ + distance and the normal at z = -1, facing
  // back to the origin.
  auto hit = s.world.raycast(row(c.startZ), {0, 0, 1}, 100, c.filter);
  // This has to be an ASSERT: the lines below dereference hit, which would be invalid if a hit was
  // expected and none came.
  ASSERT_EQ(hit.has_value(), c.hits);
  if (!c.hits) return;
  EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
  EXPECT_NEAR(hit->point.z, c.startZ + c.distance, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
  // Any value other than 0, 2 or 4 ends up at box14, so a mistyped number in a new row would be
  // compared with that box.
  const BodyId expected = c.which == 0 ? s.box0 : c.which == 2 ? s.sphere2 : c.which == 4 ? s.trigger4 : s.box14;
  EXPECT_EQ(hit->collider.body, expected);
  EXPECT_EQ(hit->collider.shapeUser, s.world.user(expected));
}

// Distances are near surface minus start: box0 4.5 - 0 = 4.5, the sphere 9 - 7 = 2, the trigger 14
// - 12 = 2, box14 19.5 - 0 = 19.5. Starting at z = 7 leaves box0 behind, since its far face is at
// 5.5. With the default mask that ray then passes the sphere (layer 2) and the trigger, and first
// meets box14 at 19.5 - 7 = 12.5.
INSTANTIATE_TEST_SUITE_P(
    Masks, Raycasts,
    ::testing::Values(
        RayCase{"default_hits_layer0", {kDefaultRaycastLayers}, 0, true, 4.5f, 0},
        RayCase{"default_skips_layer2", {kDefaultRaycastLayers}, 7, true, 12.5f, 14},
        RayCase{"explicit_layer2", {layerBit(2)}, 7, true, 2, 2},
        RayCase{"all_layers_sees_layer2", {kAllLayers}, 7, true, 2, 2},
        RayCase{"trigger_ignored_by_default", {layerBit(4)}, 12, false, 0, 0},
        RayCase{"trigger_when_asked", {layerBit(4), QueryTriggers::Collide}, 12, true, 2, 4},
        RayCase{"mask_layer14_only", {layerBit(14)}, 0, true, 19.5f, 14},
        RayCase{"empty_mask", {0}, 0, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Queries, RayStopsAtMaxDistanceAndRefusesDegenerateInput) {
  QueryScene s;
  // The near face of box0 is at z = 4.5, so the lengths 4.4 and 4.6 fall just short of it and just
  // past it.
  EXPECT_FALSE(s.world.raycast(row(0), {0, 0, 1}, 4.4f).has_value());
  EXPECT_TRUE(s.world.raycast(row(0), {0, 0, 1}, 4.6f).has_value());
  EXPECT_TRUE(s.world.raycast(row(0), {0, 0, 7}, std::numeric_limits<float>::infinity()).has_value())
      << "an unnormalised direction and an unlimited length";
  // The third filter field names one body to ignore. With box0 out, the default mask still drops
  // the sphere on layer 2 and Ignore drops the trigger, which leaves box14 as the nearest
  // candidate.
  auto skipping = s.world.raycast(row(0), {0, 0, 1}, 100, {kDefaultRaycastLayers, QueryTriggers::Ignore, s.box0});
  ASSERT_TRUE(skipping.has_value());
  EXPECT_EQ(skipping->collider.body, s.box14) << "the ignored body is passed through";
  // A zero direction, a negative length and a NaN in the origin each have to give an empty result.
  EXPECT_FALSE(s.world.raycast(row(0), {0, 0, 0}, 100).has_value());
  EXPECT_FALSE(s.world.raycast(row(0), {0, 0, 1}, -1).has_value());
  EXPECT_FALSE(s.world.raycast({std::numeric_limits<float>::quiet_NaN(), 1, 0}, {0, 0, 1}, 100).has_value());
  // At x = 30, z = 30 nothing stands above the floor, so a ray from y = 5 travels exactly 5 to its
  // top at y = 0.
  const auto down = s.world.raycast({30, 5, 30}, {0, -1, 0}, 10);
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(down->collider.body, s.floor);
  EXPECT_NEAR(down->normal.y, 1, 1e-4f);
  EXPECT_NEAR(down->distance, 5, 1e-3f);
}

TEST(Queries, ShotIgnoresTheShootersOwnLayerTwoBody) {
  // The local player sits on layer 2 so that its own shots pass through it.
  QueryScene s;
  BodyDesc me;
  me.type = BodyType::Kinematic;
  me.layer = 2;
  // The capsule is centred on the point the ray starts from, so the shot begins inside the
  // shooter's own body.
  me.position = row(-3);
  me.shapes = {ShapeDesc::capsule(0.5f, 2)};
  s.world.createBody(me);
  // No filter is passed on purpose: it is the default mask, which leaves out layer 2, that lets
  // the shot out of the capsule.
  auto hit = s.world.raycast(row(-3), {0, 0, 1}, 100);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider.body, s.box0);
}

TEST(Queries, RaycastAllListsEveryShapeNearestFirst) {
  QueryScene s;
  // All layers and triggers together let the ray report all four targets, at 4.5, 9, 14 and 19.5.
  // The default call at the end keeps only box0 and box14.
  auto hits = s.world.raycastAll(row(0), {0, 0, 1}, 100, {kAllLayers, QueryTriggers::Collide});
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0].collider.body, s.box0);
  EXPECT_EQ(hits[1].collider.body, s.sphere2);
  EXPECT_EQ(hits[2].collider.body, s.trigger4);
  EXPECT_EQ(hits[3].collider.body, s.box14);
  EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(),
                             [](const auto& a, const auto& b) { return a.distance < b.distance; }));
  EXPECT_EQ(s.world.raycastAll(row(0), {0, 0, 1}, 100).size(), 2u) << "default mask, no triggers";
}

TEST(Queries, RaycastAllReportsAMeshOnceAndDisabledBodiesNever) {
  PhysicsWorld w;
  auto mesh = std::make_shared<TriangleMesh>();
  // Two stacked floors in one mesh, at y = 0 and y = 1.
  for (float y : {0.0f, 1.0f}) {
    // Indices count from the start of the shared vertex list, so each quad is offset by the
    // vertices already there. The first floor uses 0 to 3; for the second, base is 4 and its
    // triangles are 4, 5, 6 and 4, 6, 7.
    const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
    mesh->vertices.insert(mesh->vertices.end(), {{-5, y, -5}, {-5, y, 5}, {5, y, 5}, {5, y, -5}});
    mesh->indices.insert(mesh->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  const BodyId floors = w.createBody({.shapes = {ShapeDesc::triangles(mesh)}});
  // The ray crosses both floors, but they belong to one mesh shape, and raycastAll gives one entry
  // per shape rather than one per triangle.
  EXPECT_EQ(w.raycastAll({0, 5, 0}, {0, -1, 0}, 10).size(), 1u);
  auto top = w.raycast({0, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(top.has_value());
  EXPECT_NEAR(top->point.y, 1, 1e-4f);
  // Starting at y = 0.5, between the floors, the ray meets the upper one from below. The triangles
  // are wound to face up, so a normal of -1 shows that it is turned against the ray.
  auto under = w.raycast({0, 0.5f, 0}, {0, 1, 0}, 10);
  ASSERT_TRUE(under.has_value()) << "meshes are hit from both sides";
  EXPECT_NEAR(under->normal.y, -1, 1e-4f) << "the normal faces the ray";
  w.setEnabled(floors, false);
  EXPECT_TRUE(w.raycastAll({0, 5, 0}, {0, -1, 0}, 10).empty());
  EXPECT_FALSE(w.raycast({0, 5, 0}, {0, -1, 0}, 10).has_value());
}

TEST(Queries, LinecastHitsOnlyBetweenItsEnds) {
  QueryScene s;
  // The segment to z = 4 ends before the face at 4.5, while the one to z = 8 goes through it. A
  // segment whose ends coincide has no direction and finds nothing.
  EXPECT_FALSE(s.world.linecast(row(0), row(4)).has_value());
  auto hit = s.world.linecast(row(0), row(8));
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider.body, s.box0);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_FALSE(s.world.linecast(row(0), row(0)).has_value());
}

TEST(Queries, SphereCastTouchesWhatARayWouldMissAndSkipsStartingOverlaps) {
  QueryScene s;
  // 0.3 m beside the box's edge: a ray misses it, a sphere of radius 0.5 clips the edge.
  const Vec3 beside = row(0) + Vec3(1.3f, 0, 0);
  EXPECT_FALSE(s.world.raycast(beside, {0, 0, 1}, 100, {layerBit(0)}).has_value());
  // The sphere's centre passes 0.3 beside the edge at kX + 1. With radius 0.5 it touches the edge
  // when its centre is sqrt(0.25 - 0.09) = 0.4 short of the face, so the distance is 4.5 - 0.4 =
  // 4.1. The reported distance is the travel of the centre, not the reach of the sphere's front.
  auto hit = s.world.sphereCast(beside, 0.5f, {0, 0, 1}, 100, {layerBit(0)});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider.body, s.box0);
  EXPECT_NEAR(hit->point.x, kX + 1, 0.02f);
  EXPECT_NEAR(hit->distance, 4.1f, 0.04f);  // the box's rounded margin and the cast's tolerance
  auto straight = s.world.sphereCast(row(0), 0.5f, {0, 0, 1}, 100, {layerBit(0)});
  ASSERT_TRUE(straight.has_value());
  EXPECT_NEAR(straight->distance, 4.0f, 0.01f) << "the sphere's front reaches the face 0.5 early";
  EXPECT_NEAR(straight->normal.z, -1, 0.01f);
  EXPECT_FALSE(s.world.sphereCast(row(5), 0.5f, {0, 0, 1}, 3, {layerBit(0)}).has_value())
      << "it starts inside the box";
}

TEST(Queries, OverlapSphereFindsTouchingShapesOnEveryLayerButNotTriggers) {
  QueryScene s;
  // From z = 7.5 the back of box0 (5.5) is 2.0 away and the sphere's front (9) is 1.5 away, so
  // radius 2.1 reaches both. Membership is counted instead of indexed because the test relies on
  // no order in the result.
  auto near = s.world.overlapSphere(row(7.5f), 2.1f);
  ASSERT_EQ(near.size(), 2u);
  EXPECT_TRUE(std::count_if(near.begin(), near.end(), [&](auto& r) { return r.body == s.box0; }) == 1);
  EXPECT_TRUE(std::count_if(near.begin(), near.end(), [&](auto& r) { return r.body == s.sphere2; }) == 1)
      << "layer 2 is seen by overlaps";
  // Both neighbours are 1.5 away, the sphere ending at z = 11 and the trigger starting at z = 14,
  // so a radius of 0.9 touches neither.
  EXPECT_TRUE(s.world.overlapSphere(row(12.5f), 0.9f).empty()) << "nothing within reach";
  auto withTriggers = s.world.overlapSphere(row(15), 0.5f, {kAllLayers, QueryTriggers::Collide});
  ASSERT_EQ(withTriggers.size(), 1u);
  EXPECT_EQ(withTriggers[0].body, s.trigger4);
  EXPECT_TRUE(s.world.overlapSphere(row(15), 0.5f).empty());
  auto masked = s.world.overlapSphere(row(7.5f), 2.1f, {layerBit(2)});
  ASSERT_EQ(masked.size(), 1u);
  EXPECT_EQ(masked[0].body, s.sphere2);
  // The sphere's lowest point is 0.2 - 0.5 = -0.3, just under the floor's top at y = 0.
  auto floorToo = s.world.overlapSphere({30, 0.2f, 30}, 0.5f);
  ASSERT_EQ(floorToo.size(), 1u);
  EXPECT_EQ(floorToo[0].body, s.floor);
  EXPECT_TRUE(s.world.overlapSphere(row(7.5f), -1).empty());
}

TEST(Queries, CompoundBodiesNameTheShapeHit) {
  PhysicsWorld w;
  int left = 0, right = 0;
  // The last argument places the shape relative to the body: the box covers x from -2.5 to -1.5
  // and the sphere x from 1.5 to 2.5, leaving a gap at x = 0.
  ShapeDesc a = ShapeDesc::box({0.5f, 0.5f, 0.5f}, {-2, 0, 0});
  ShapeDesc b = ShapeDesc::sphere(0.5f, {2, 0, 0});
  a.user = &left;
  b.user = &right;
  const BodyId id = w.createBody({.type = BodyType::Kinematic, .position = {0, 0, 0}, .shapes = {a, b}});
  auto hitLeft = w.raycast({-2, 5, 0}, {0, -1, 0}, 10);
  auto hitRight = w.raycast({2, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hitLeft && hitRight);
  EXPECT_EQ(hitLeft->collider.body, id);
  // The shape index is the position in the list given to createBody, so the box is 0 and the
  // sphere 1.
  EXPECT_EQ(hitLeft->collider.shape, 0);
  EXPECT_EQ(hitLeft->collider.shapeUser, &left);
  EXPECT_EQ(hitRight->collider.shape, 1);
  EXPECT_EQ(hitRight->collider.shapeUser, &right);
  EXPECT_FALSE(w.raycast({0, 5, 0}, {0, -1, 0}, 10).has_value()) << "nothing between the two shapes";
  auto overlap = w.overlapSphere({2, 0, 0}, 0.2f);
  ASSERT_EQ(overlap.size(), 1u);
  EXPECT_EQ(overlap[0].shapeUser, &right);
  // No step runs between the move and the next ray, so setPose itself has to make the new place
  // visible to queries.
  w.setPose(id, {0, 0, 10}, Quat(1, 0, 0, 0));
  EXPECT_TRUE(w.raycast({2, 5, 10}, {0, -1, 0}, 10).has_value()) << "queries follow a moved body at once";
}

TEST(Queries, ShapesOfOneBodyKeepTheirOwnLayers) {
  // A weapon: its root on layer 0, its mesh child on layer 8.
  PhysicsWorld w;
  ShapeDesc grip = ShapeDesc::box({0.5f, 0.5f, 0.5f}, {-2, 0, 0});
  ShapeDesc mesh = ShapeDesc::box({0.5f, 0.5f, 0.5f}, {2, 0, 0});
  // Only this shape gets a layer of its own. The grip sets none and takes the body's layer 0, as
  // shapeLayer(id, 0) confirms below.
  mesh.layer = 8;
  const BodyId id = w.createBody({.type = BodyType::Kinematic, .shapes = {grip, mesh}});
  EXPECT_FALSE(w.raycast({2, 5, 0}, {0, -1, 0}, 10, {layerBit(0)}).has_value());
  auto onEight = w.raycast({2, 5, 0}, {0, -1, 0}, 10, {layerBit(8)});
  ASSERT_TRUE(onEight.has_value());
  EXPECT_EQ(onEight->collider.shape, 1);
  EXPECT_FALSE(w.raycast({-2, 5, 0}, {0, -1, 0}, 10, {layerBit(8)}).has_value());
  // Radius 3 touches both boxes, whose inner faces are 1.5 from the origin, so the single result
  // comes from filtering shape by shape.
  EXPECT_EQ(w.overlapSphere({0, 0, 0}, 3, {layerBit(8)}).size(), 1u);
  // Both shapes of the one body are listed, because hits are counted per shape and not per body.
  EXPECT_EQ(w.raycastAll({-5, 0, 0}, {1, 0, 0}, 10, {layerBit(0) | layerBit(8)}).size(), 2u);
  // The 1 is the shape's index and the 10 its new layer. Queries must follow at once, with no
  // step, and shape 0 must keep its layer.
  w.setShapeLayer(id, 1, 10);
  EXPECT_EQ(w.shapeLayer(id, 1), 10);
  EXPECT_EQ(w.shapeLayer(id, 0), 0);
  EXPECT_FALSE(w.raycast({2, 5, 0}, {0, -1, 0}, 10, {layerBit(8)}).has_value());
  EXPECT_TRUE(w.raycast({2, 5, 0}, {0, -1, 0}, 10, {layerBit(10)}).has_value());
}

TEST(Queries, IgnoreGroupSkipsEveryBodyOfTheGroup) {
  PhysicsWorld w;
  w.createBody({.position = {0, 0, 3}, .shapes = {ShapeDesc::sphere(0.5f)}, .group = 4});
  w.createBody({.position = {0, 0, 6}, .shapes = {ShapeDesc::sphere(0.5f)}, .group = 4});
  const BodyId far = w.createBody({.position = {0, 0, 9}, .shapes = {ShapeDesc::sphere(0.5f)}});
  // The last two filter fields are the ignored body, where 0 names none here, and the ignored
  // group. Group 4 covers the spheres at z = 3 and 6, so the ray goes on to the ungrouped one at z
  // = 9.
  auto hit = w.raycast({0, 0, 0}, {0, 0, 1}, 20, {kAllLayers, QueryTriggers::Ignore, 0, 4});
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider.body, far);
}

TEST(Queries, CapsulePenetrationsPushOutOfWhatTheyOverlap) {
  PhysicsScene s;
  // The 2 is the full height, caps included, so the capsule reaches 1 below its centre. At y = 0.8
  // its bottom is at -0.2, hence a depth of 0.2 with the normal pointing up, the way out. At y =
  // 1.2 it hangs 0.2 clear.
  auto pens = s.world.capsulePenetrations({0, 0.8f, 30}, 0.5f, 2, {kAllLayers});
  ASSERT_FALSE(pens.empty());
  EXPECT_EQ(pens[0].other.body, s.floor);
  EXPECT_NEAR(pens[0].normal.y, 1, 1e-3f);
  EXPECT_NEAR(pens[0].depth, 0.2f, 0.01f);
  EXPECT_TRUE(s.world.capsulePenetrations({0, 1.2f, 30}, 0.5f, 2, {kAllLayers}).empty());
}

// A clear answer must never hide an overlap: it agrees with capsulePenetrations wherever it says
// clear, and leaves meshes to the full test.
TEST(Queries, CapsuleClearOnlyWhereNothingIsWithinTheClearance) {
  PhysicsScene s;
  auto mesh = std::make_shared<TriangleMesh>();
  mesh->vertices = {{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2}};
  mesh->indices = {0, 1, 2, 0, 2, 3};
  BodyDesc m;
  // The mesh floats at y = 40 so that it affects just the last case and stays out of reach of
  // those near the floor.
  m.position = {0, 40, 0};
  m.shapes = {ShapeDesc::triangles(mesh)};
  s.world.createBody(m);
  // The gap to the floor is center.y - 1. At 1.01 it is 0.01, which is more than a clearance of
  // 0.005 but less than 0.02, so the same capsule gives opposite answers.
  struct Case {
    const char* what;
    Vec3 center;
    float clearance;
    QueryFilter filter;
    bool clear;
  } cases[] = {
      {"in the open, well above the floor", {0, 3, 30}, 0.005f, {kAllLayers}, true},
      {"a skin above the floor", {0, 1.01f, 30}, 0.005f, {kAllLayers}, true},
      {"a skin above the floor, asked for more", {0, 1.01f, 30}, 0.02f, {kAllLayers}, false},
      {"resting on the floor", {0, 1.0f, 30}, 0.005f, {kAllLayers}, false},
      {"sunk into the floor", {0, 0.8f, 30}, 0.005f, {kAllLayers}, false},
      {"sunk, the floor ignored", {0, 0.8f, 30}, 0.005f, {kAllLayers, QueryTriggers::Ignore, s.floor}, true},
      {"inside the trigger, triggers ignored", {0, 1.5f, 10}, 0.005f, {kAllLayers, QueryTriggers::Ignore}, true},
      {"inside the trigger, triggers collide", {0, 1.5f, 10}, 0.005f, {kAllLayers, QueryTriggers::Collide}, false},
      {"a hair above a mesh: left to the full test", {0, 41.002f, 0}, 0.005f, {kAllLayers}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.world.capsuleClear(c.center, 0.5f, 2, c.clearance, c.filter), c.clear) << c.what;
    // The check runs one way only. Clear must mean no penetration, but not clear does not mean
    // there is one: at y = 1.01 with clearance 0.02 the capsule still touches nothing.
    if (c.clear) {
      EXPECT_TRUE(s.world.capsulePenetrations(c.center, 0.5f, 2, c.filter).empty()) << c.what;
    }
  }
  // The same spot is clear at 0.005. With a NaN clearance the answer has to be false, the one that
  // cannot hide an overlap.
  EXPECT_FALSE(s.world.capsuleClear({0, 3, 30}, 0.5f, 2, std::nanf(""), {kAllLayers}));
}

}  // namespace
}  // namespace rf
