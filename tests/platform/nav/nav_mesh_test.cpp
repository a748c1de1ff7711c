// Building navigation meshes (tiles, windings, bad triangles, caching, thread independence) and
// querying them (nearest point, reachable random points, paths around obstacles, unreachable ends).
#include "platform/nav/nav_mesh_builder.hpp"

#include "platform/core/random.hpp"
#include "platform/nav/nav_scene.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace rf {
namespace {

using namespace test;

// One build serves the whole suite, since the tests only query it. Each test wraps the shared data
// in a NavMesh of its own, and Samples inherits the same arrangement for its table of points.
class NavArena : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    built_ = new NavBuildResult(buildNavMesh(arena(), NavMeshSettings{}));
  }
  static void TearDownTestSuite() {
    delete built_;
    built_ = nullptr;
  }
  void SetUp() override {
    // Stops the test before a null mesh is wrapped, and prints the builder's own message as the
    // reason.
    ASSERT_TRUE(built_->data) << built_->error;
    mesh_ = std::make_unique<NavMesh>(built_->data);
  }
  static NavBuildResult* built_;
  std::unique_ptr<NavMesh> mesh_;
};
NavBuildResult* NavArena::built_ = nullptr;

TEST_F(NavArena, IsTiledAndHasPolygons) {
  // 40 m at 0.3 m cells and 64 cells per tile: 3 tiles a side.
  EXPECT_EQ(mesh_->tileCount(), 9);
  // The count above works out as 40 / 0.3 = 133.3 cells, over 64 is 2.08, rounded up to 3 a side
  // and so 9 tiles. The polygon count depends on how the surface is cut up, so it gets a lower
  // bound and no exact figure.
  EXPECT_GT(mesh_->polygonCount(), 8);
}

// When `found` is false, `expected` and `tolerance` are not read, which is why those rows leave
// them empty or zero.
struct SampleCase {
  const char* name;
  Vec3 point;
  float maxDistance;
  bool found;
  Vec3 expected;
  float tolerance;
};

class Samples : public NavArena, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(Samples, FindTheNearestWalkablePoint) {
  const SampleCase& c = GetParam();
  // The last argument is the area mask. SampleRefusesBadInput shows that a mask of 0 matches
  // nothing.
  auto hit = mesh_->samplePosition(c.point, c.maxDistance, 1);
  ASSERT_EQ(hit.has_value(), c.found);
  // Without a hit there is no value to read, so the checks below must not run.
  if (!c.found) return;
  EXPECT_NEAR(hit->position.x, c.expected.x, c.tolerance);
  EXPECT_NEAR(hit->position.y, c.expected.y, 0.25f) << "on the surface, within a cell height";
  EXPECT_NEAR(hit->position.z, c.expected.z, c.tolerance);
  EXPECT_LE(hit->distance, c.maxDistance);
}

// The walkable surface keeps 0.6 m off walls and edges: the box face at x = -2 gives -2.6 and the
// floor's edge at 20 gives 19.4. From x = 25 that edge is 5.6 m away, inside a reach of 6 but
// outside one of 4. The 0.31 tolerance is one 0.3 m cell and a little more.
INSTANTIATE_TEST_SUITE_P(
    Points, Samples,
    ::testing::Values(
        SampleCase{"above_the_floor", {-10, 1, 3}, 2, true, {-10, 0, 3}, 0.01f},
        SampleCase{"below_the_floor", {-10, -0.5f, 3}, 1, true, {-10, 0, 3}, 0.01f},
        SampleCase{"too_high_above", {-10, 5, 3}, 2, false, {}, 0},
        SampleCase{"beside_the_box_is_pushed_out_by_the_agent_radius", {-2.2f, 0, 0}, 2, true, {-2.6f, 0, 0}, 0.31f},
        SampleCase{"off_the_edge", {25, 0, 3}, 6, true, {19.4f, 0, 3}, 0.31f},
        SampleCase{"off_the_edge_out_of_reach", {25, 0, 3}, 4, false, {}, 0},
        SampleCase{"island_top", {12, 2, 12}, 1, true, {12, 1.5f, 12}, 0.01f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavArena, SampleRefusesBadInput) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(mesh_->samplePosition({nan, 0, 0}, 2).has_value());
  EXPECT_FALSE(mesh_->samplePosition({0, 0, 0}, nan).has_value());
  // The point itself lies on open floor, so here and in the next check it is the radius or the
  // mask that causes the refusal.
  EXPECT_FALSE(mesh_->samplePosition({-10, 0, 0}, -1).has_value());
  EXPECT_FALSE(mesh_->samplePosition({-10, 0, 0}, 2, 0).has_value()) << "an empty area mask";
}

// Tests 101 evenly spaced points, both ends included, so a 10 m segment is looked at every 0.1 m.
bool segmentCrossesBox(const Vec3& a, const Vec3& b) {
  for (int i = 0; i <= 100; ++i)
    if (insideBox(a + (b - a) * (static_cast<float>(i) / 100.0f))) return true;
  return false;
}

TEST_F(NavArena, PathGoesAroundTheObstacle) {
  const NavPath path = mesh_->findPath({-10, 0, 0}, {10, 0, 0});
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  // A straight path would have two corners, start and end, and would cross the box. Going round
  // needs at least one more.
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_NEAR(glm::length(path.corners.front() - Vec3(-10, 0, 0)), 0, 0.25f);
  EXPECT_NEAR(glm::length(path.corners.back() - Vec3(10, 0, 0)), 0, 0.25f);
  for (std::size_t i = 1; i < path.corners.size(); ++i)
    EXPECT_FALSE(segmentCrossesBox(path.corners[i - 1], path.corners[i])) << "segment " << i;
  // Around the nearer end of the box: about 2 x sqrt(8^2 + 5.6^2) + 5.2.
  EXPECT_GT(path.length(), 20.5f);
  // The turns are near x = -2.6 and 2.6 at z 5.6 from the middle, so each slanted leg is
  // sqrt(7.4^2 + 5.6^2) = 9.28 m and the whole about 23.8 m. The lower bound rules out the
  // straight 20 m line.
  EXPECT_LT(path.length(), 24.5f);
}

TEST_F(NavArena, UnreachableDestinationGivesAPartialPathToTheNearestPoint) {
  const NavPath path = mesh_->findPath({-10, 0, 0}, kIslandTop);
  ASSERT_EQ(path.status, NavPathStatus::Partial);
  const Vec3 end = path.corners.back();
  EXPECT_LT(end.y, 0.3f) << "it ends on the floor";
  // At the platform's foot: its sides are 2 m from the centre, plus 0.6 m of agent radius.
  EXPECT_LT(glm::length(Vec3(end.x - 12, 0, end.z - 12)), 3.3f);
  // Either x or z must be at least 2.5 m from the platform's centre, so the end cannot lie under
  // or inside it.
  EXPECT_FALSE(std::abs(end.x - 12) < 2.5f && std::abs(end.z - 12) < 2.5f);
  // Partial is for a destination on mesh that is not connected to the start. With no mesh near the
  // destination, or near the start as in the next check, there is nothing to search and the result
  // is Invalid.
  EXPECT_EQ(mesh_->findPath({-10, 0, 0}, {100, 0, 100}).status, NavPathStatus::Invalid) << "far from any mesh";
  EXPECT_EQ(mesh_->findPath({-10, 50, 0}, {10, 0, 0}).status, NavPathStatus::Invalid);
}

// A wandering walker draws only points it can reach: never the cut-off platform from the floor,
// only the platform from on top of it.
TEST_F(NavArena, RandomPointsAreOnlyWhereTheWalkerCanGo) {
  // A fixed seed makes the 200 draws repeat from run to run.
  Random azar(7);
  int lejos = 0;
  for (int i = 0; i < 200; ++i) {
    // The platform is about 25 m from the start and so well inside the 40 m radius. Being cut off,
    // not being far away, is what must keep it out of the draws.
    const std::optional<NavHit> h = mesh_->randomReachablePoint({-10, 0, 0}, 40, azar);
    ASSERT_TRUE(h.has_value());
    EXPECT_LT(h->position.y, 0.3f) << "on the platform";
    EXPECT_EQ(mesh_->findPath({-10, 0, 0}, h->position).status, NavPathStatus::Complete);
    // The comparison adds 1 for a draw more than 15 m from the start and 0 otherwise.
    lejos += glm::length(h->position - Vec3(-10, 0, 0)) > 15;
  }
  // A tenth of the draws must land far out, which fails if they cluster around the start.
  EXPECT_GT(lejos, 20) << "the draws spread over the floor";
  for (int i = 0; i < 20; ++i) {
    const std::optional<NavHit> h = mesh_->randomReachablePoint(kIslandTop, 40, azar);
    ASSERT_TRUE(h.has_value());
    EXPECT_GT(h->position.y, 1.0f);
  }
  // Two generators with equal seeds are needed because a draw advances the one it is given.
  Random a(3), b(3);
  EXPECT_EQ(mesh_->randomReachablePoint({0, 0, 10}, 10, a)->position,
            mesh_->randomReachablePoint({0, 0, 10}, 10, b)->position) << "the same seed draws the same point";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(mesh_->randomReachablePoint({nan, 0, 0}, 10, azar).has_value());
  EXPECT_FALSE(mesh_->randomReachablePoint({-10, 0, 0}, 0, azar).has_value());
  EXPECT_FALSE(mesh_->randomReachablePoint({100, 0, 100}, 10, azar).has_value()) << "off the mesh";
}

TEST(NavBuild, EmptyGeometryGivesAnEmptyMeshThatFindsNothing) {
  NavBuildResult r = buildNavMesh(TriangleMesh{}, NavMeshSettings{});
  // Empty input counts as a successful build: the data is there, and every query on it answers
  // with nothing.
  ASSERT_TRUE(r.data) << r.error;
  NavMesh mesh(r.data);
  EXPECT_EQ(mesh.polygonCount(), 0);
  EXPECT_FALSE(mesh.samplePosition({0, 0, 0}, 10).has_value());
  EXPECT_EQ(mesh.findPath({0, 0, 0}, {1, 0, 1}).status, NavPathStatus::Invalid);
}

TEST(NavBuild, EitherWindingIsWalkableAndBadTrianglesAreLeftOut) {
  TriangleMesh m;
  // The flipped winding makes these triangles face down, yet the floor must still be walkable.
  addFloor(m, -10, -10, 10, 10, 0, true);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  m.vertices.push_back({nan, 0, 0});
  const auto bad = static_cast<std::uint32_t>(m.vertices.size() - 1);
  // Vertex 4 is the NaN one. The list adds a triangle using it, one whose index 9999 is out of
  // range, one that repeats vertex 2 three times, and a lone index that completes no triangle.
  m.indices.insert(m.indices.end(), {0, 1, bad, 0, 1, 9999, 2, 2, 2, 7});
  NavBuildResult r = buildNavMesh(m, NavMeshSettings{});
  ASSERT_TRUE(r.data) << r.error;
  NavMesh mesh(r.data);
  EXPECT_TRUE(mesh.samplePosition({0, 0, 0}, 1).has_value());
}

TEST(NavBuild, SteepGroundIsNotWalkable) {
  TriangleMesh m;
  addFloor(m, -10, -10, 0, 10, 0);
  // A 60 degree face from x = 0 up to x = 5.
  addQuad(m, {0, 0, -10}, {0, 0, 10}, {5, 8.66f, 10}, {5, 8.66f, -10});
  NavBuildResult r = buildNavMesh(m, NavMeshSettings{});
  ASSERT_TRUE(r.data);
  NavMesh mesh(r.data);
  // This is the middle of the face, with a reach of 0.5 m. The flat floor lies 4.33 m lower, so it
  // cannot answer in place of the slope.
  auto onSlope = mesh.samplePosition({2.5f, 4.33f, 0}, 0.5f);
  EXPECT_FALSE(onSlope.has_value());
}

TEST(NavBuild, ResultDoesNotDependOnTheThreadCount) {
  NavMeshSettings one, many;
  one.threads = 1;
  many.threads = 4;
  NavMesh a(buildNavMesh(arena(), one).data), b(buildNavMesh(arena(), many).data);
  EXPECT_EQ(a.polygonCount(), b.polygonCount());
  const NavPath pa = a.findPath({-10, 0, 0}, {10, 0, 0}), pb = b.findPath({-10, 0, 0}, {10, 0, 0});
  // Equal sizes are required first because the loop indexes both lists. The corners are then
  // compared exactly, with no tolerance.
  ASSERT_EQ(pa.corners.size(), pb.corners.size());
  for (std::size_t i = 0; i < pa.corners.size(); ++i) EXPECT_EQ(pa.corners[i], pb.corners[i]);
}

TEST(NavBuild, OutOfRangeSettingsAreClampedNotFatal) {
  NavMeshSettings s;
  // A negative cell size, an infinite radius and a tiny tile all at once. The test asks just for a
  // usable result, not for particular clamped values.
  s.cellSize = -1;
  s.agentRadius = std::numeric_limits<float>::infinity();
  s.tileSize = 3;
  NavBuildResult r = buildNavMesh(arena(), s);
  ASSERT_TRUE(r.data) << r.error;
}

TEST(NavBuild, CacheRebuildsOnlyNewInput) {
  NavMeshCache cache;
  const TriangleMesh level = arena();
  NavBuildResult first = cache.get(level, NavMeshSettings{});
  ASSERT_TRUE(first.data);
  EXPECT_FALSE(cache.lastWasHit());
  // A newly generated arena, not `level` itself, so the hit shows that the cache recognises equal
  // content and not the same object.
  NavBuildResult again = cache.get(arena(), NavMeshSettings{});
  EXPECT_TRUE(cache.lastWasHit());
  EXPECT_EQ(again.data, first.data) << "the same built mesh is handed out";
  NavMesh m1(first.data), m2(again.data);
  EXPECT_EQ(m1.findPath({-10, 0, 0}, {10, 0, 0}).corners.size(), m2.findPath({-10, 0, 0}, {10, 0, 0}).corners.size());

  TriangleMesh moved = level;
  // Half a metre on one vertex is enough to count as different input.
  moved.vertices[0].x += 0.5f;
  cache.get(moved, NavMeshSettings{});
  EXPECT_FALSE(cache.lastWasHit());
  NavMeshSettings smaller;
  smaller.agentRadius = 0.3f;
  cache.get(level, smaller);
  EXPECT_FALSE(cache.lastWasHit());
  // The original, the moved geometry and the smaller radius. The repeated request was a hit and
  // added no entry.
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_NE(navMeshKey(level, NavMeshSettings{}), navMeshKey(level, smaller));
}

}  // namespace
}  // namespace rf
