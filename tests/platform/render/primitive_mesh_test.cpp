// Primitive meshes: sizes as documented, outward normals and a winding the renderer can cull by.
#include "platform/render/primitive_mesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace rf::render {
namespace {

// The box a primitive must fill exactly, in the mesh's own space before any object scale.
struct MeshCase {
  MeshKind kind;
  Vec3 min, max;
};

// Each TEST_P below runs once for every MeshCase listed in the suite further down, so a new kind
// is covered by adding a row there.
class PrimitiveMeshTest : public ::testing::TestWithParam<MeshCase> {};

TEST_P(PrimitiveMeshTest, HasDocumentedBounds) {
  MeshData m = buildPrimitive(GetParam().kind);
  ASSERT_FALSE(m.vertices.empty());
  // Starts inverted, so the first vertex replaces both bounds.
  Vec3 lo(1e9f), hi(-1e9f);
  for (const MeshVertex& v : m.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  // The bounds come from vertices, so a round shape passes only if it has vertices at its extremes
  // along each axis.
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR(lo[a], GetParam().min[a], 1e-4f) << "axis " << a;
    EXPECT_NEAR(hi[a], GetParam().max[a], 1e-4f) << "axis " << a;
  }
}

TEST_P(PrimitiveMeshTest, TrianglesFaceTheirNormalsAndIndicesAreInRange) {
  MeshData m = buildPrimitive(GetParam().kind);
  // Asserted first because the loop reads indices i + 1 and i + 2.
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (std::size_t i = 0; i < m.indices.size(); i += 3) {
    // Checked before these indices are used as subscripts just below.
    for (int k = 0; k < 3; ++k) ASSERT_LT(m.indices[i + std::size_t(k)], m.vertices.size());
    const MeshVertex& a = m.vertices[m.indices[i]];
    const MeshVertex& b = m.vertices[m.indices[i + 1]];
    const MeshVertex& c = m.vertices[m.indices[i + 2]];
    // The cross product points to the side from which a, b, c run anticlockwise, and its length is
    // twice the triangle's area, so a near-zero length means collapsed corners. For a = (0, 0, 0),
    // b = (0, 0, 1), c = (1, 0, 0) it is (0, 1, 0), facing up.
    Vec3 face = math::cross(b.position - a.position, c.position - a.position);
    ASSERT_GT(math::magnitude(face), 1e-8f) << "degenerate triangle " << i / 3;
    // Left unnormalised because just the sign of the dot product matters.
    Vec3 normal = a.normal + b.normal + c.normal;
    EXPECT_GT(math::dot(face, normal), 0) << "triangle " << i / 3 << " is wound inwards";
  }
}

TEST_P(PrimitiveMeshTest, NormalsAreUnitAndPointAwayFromTheCentre) {
  MeshData m = buildPrimitive(GetParam().kind);
  for (const MeshVertex& v : m.vertices) {
    EXPECT_NEAR(math::magnitude(v.normal), 1.0f, 1e-4f);
    // Every primitive is convex and contains its origin (the plane is flat through it).
    if (GetParam().kind != MeshKind::Plane) {
      // The small allowance lets a normal at right angles to its position pass despite rounding.
      EXPECT_GT(math::dot(v.normal, v.position), -1e-4f)
          << v.position.x << "," << v.position.y << "," << v.position.z;
    }
  }
}

// The capsule and cylinder are 2 high and the others with volume fit a unit cube. The lambda names
// each case after its mesh kind, so a failure says which shape broke.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PrimitiveMeshTest,
    ::testing::Values(MeshCase{MeshKind::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      MeshCase{MeshKind::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      MeshCase{MeshKind::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                      MeshCase{MeshKind::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                      MeshCase{MeshKind::Plane, {-5, 0, -5}, {5, 0, 5}},
                      MeshCase{MeshKind::Ramp, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}),
    [](const auto& info) { return std::string(meshKindName(info.param.kind)); });

TEST(PrimitiveMesh, RampSlopeRisesTowardsForward) {
  MeshData m = buildPrimitive(MeshKind::Ramp);
  // The top edge is the back one: every vertex at full height sits at z = +0.5.
  for (const MeshVertex& v : m.vertices)
    if (v.position.y > 0.49f) {
      EXPECT_NEAR(v.position.z, 0.5f, 1e-5f);
    }
  // The slope climbs 1 over a depth of 1, so its normal is (0, 0.7071, -0.7071), up and towards
  // the low end.
  bool slopeFound = std::any_of(m.vertices.begin(), m.vertices.end(), [](const MeshVertex& v) {
    return v.normal.y > 0.7f && v.normal.y < 0.71f && v.normal.z < -0.7f;
  });
  EXPECT_TRUE(slopeFound);
}

TEST(PrimitiveMesh, NamesRoundTripAndUnknownNamesAreRefused) {
  // Relies on the enum values running from 0 to kMeshKindCount - 1 without gaps.
  for (int k = 0; k < kMeshKindCount; ++k) {
    auto kind = static_cast<MeshKind>(k);
    EXPECT_EQ(parseMeshKind(meshKindName(kind)), kind);
  }
  // Names are matched with their case, so a capital letter is enough to be refused.
  EXPECT_FALSE(parseMeshKind("Box").has_value());
  EXPECT_FALSE(parseMeshKind("").has_value());
  EXPECT_FALSE(parseMeshKind("teapot").has_value());
}

}  // namespace
}  // namespace rf::render
