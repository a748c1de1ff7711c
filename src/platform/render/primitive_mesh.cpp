// Builds the primitive meshes: flat-faced solids from quads, round ones by turning a profile.
#include "platform/render/primitive_mesh.hpp"

#include <array>
#include <cmath>

namespace rf::render {

namespace {

constexpr int kSegments = 32;  // around the Y axis

// Appends quad a-b-c-d (corners in order round the face, seen from outside) with one normal.
void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  Vec3 n = math::normalized(math::cross(b - a, c - a));
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, {0, 0}});
  m.vertices.push_back({b, n, {1, 0}});
  m.vertices.push_back({c, n, {1, 1}});
  m.vertices.push_back({d, n, {0, 1}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void addTriangle(MeshData& m, Vec3 a, Vec3 b, Vec3 c) {
  Vec3 n = math::normalized(math::cross(b - a, c - a));
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, {0, 0}});
  m.vertices.push_back({b, n, {1, 0}});
  m.vertices.push_back({c, n, {0.5f, 1}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// One ring of a surface of revolution: radius r at height y, with the profile's normal (nr, ny).
struct ProfilePoint {
  float r, y, nr, ny;
};

// Turns a profile (listed from bottom to top) about Y into a smooth band of triangles.
void lathe(MeshData& m, const std::vector<ProfilePoint>& profile) {
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  const auto rings = static_cast<std::uint32_t>(profile.size());
  for (std::uint32_t i = 0; i < rings; ++i) {
    const ProfilePoint& p = profile[i];
    for (int s = 0; s <= kSegments; ++s) {
      float a = 2.0f * math::kPi * float(s) / kSegments;
      float cs = std::cos(a), sn = std::sin(a);
      m.vertices.push_back({{p.r * cs, p.y, p.r * sn},
                            math::normalized({p.nr * cs, p.ny, p.nr * sn}),
                            {float(s) / kSegments, float(i) / float(rings - 1)}});
    }
  }
  const std::uint32_t stride = kSegments + 1;
  for (std::uint32_t i = 0; i + 1 < rings; ++i) {
    for (std::uint32_t s = 0; s < kSegments; ++s) {
      std::uint32_t a = base + i * stride + s, b = a + 1, c = a + stride, d = c + 1;
      // Angle grows from +X towards +Z; upward then round gives an outward cross product.
      if (profile[i].r > 0) m.indices.insert(m.indices.end(), {a, c, b});
      if (profile[i + 1].r > 0) m.indices.insert(m.indices.end(), {b, c, d});
    }
  }
}

// A flat disc at height y facing up (ny = 1) or down (ny = -1).
void disc(MeshData& m, float radius, float y, float ny) {
  auto centre = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({{0, y, 0}, {0, ny, 0}, {0.5f, 0.5f}});
  for (int s = 0; s <= kSegments; ++s) {
    float a = 2.0f * math::kPi * float(s) / kSegments;
    m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)},
                          {0, ny, 0},
                          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
  }
  for (std::uint32_t s = 0; s < kSegments; ++s) {
    std::uint32_t a = centre + 1 + s, b = a + 1;
    if (ny > 0) m.indices.insert(m.indices.end(), {centre, b, a});
    else m.indices.insert(m.indices.end(), {centre, a, b});
  }
}

// Half a sphere's profile of radius r centred at height cy, from its pole at the bottom
// (up = false) or up to its top pole (up = true).
void hemisphereProfile(std::vector<ProfilePoint>& out, float r, float cy, bool up) {
  constexpr int kSteps = 8;
  for (int i = 0; i <= kSteps; ++i) {
    float t = float(i) / kSteps;  // 0 at the pole (bottom half) or the equator (top half)
    float phi = up ? t * math::kPi * 0.5f : -math::kPi * 0.5f + t * math::kPi * 0.5f;
    float nr = std::cos(phi), ny = std::sin(phi);
    if (std::abs(nr) < 1e-6f) nr = 0;
    out.push_back({r * nr, cy + r * ny, nr, ny});
  }
}

MeshData box() {
  MeshData m;
  const float h = 0.5f;
  // Each face listed anticlockwise as seen from outside in a right-handed reading of the
  // coordinates, which makes the cross product point outward.
  addQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});      // +X
  addQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h});  // -X
  addQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});      // +Y
  addQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h});  // -Y
  addQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h});      // +Z
  addQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});  // -Z
  return m;
}

MeshData sphere() {
  MeshData m;
  std::vector<ProfilePoint> profile;
  hemisphereProfile(profile, 0.5f, 0, false);
  profile.pop_back();  // the top half starts at the same equator ring
  hemisphereProfile(profile, 0.5f, 0, true);
  lathe(m, profile);
  return m;
}

MeshData capsule() {
  MeshData m;
  std::vector<ProfilePoint> profile;
  hemisphereProfile(profile, 0.5f, -0.5f, false);
  hemisphereProfile(profile, 0.5f, 0.5f, true);
  lathe(m, profile);
  return m;
}

MeshData cylinder() {
  MeshData m;
  lathe(m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}});
  disc(m, 0.5f, 1, 1);
  disc(m, 0.5f, -1, -1);
  return m;
}

MeshData plane() {
  MeshData m;
  addQuad(m, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5});
  return m;
}

MeshData ramp() {
  MeshData m;
  const float h = 0.5f;
  addQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h});  // bottom
  addQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h});      // back wall at +Z
  addQuad(m, {-h, -h, -h}, {-h, h, h}, {h, h, h}, {h, -h, -h});    // slope
  addTriangle(m, {h, -h, -h}, {h, h, h}, {h, -h, h});              // +X side
  addTriangle(m, {-h, -h, h}, {-h, h, h}, {-h, -h, -h});           // -X side
  return m;
}

constexpr std::array<std::string_view, kMeshKindCount> kNames = {"box",      "sphere", "capsule",
                                                                  "cylinder", "plane",  "ramp"};

}  // namespace

MeshData buildPrimitive(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box: return box();
    case MeshKind::Sphere: return sphere();
    case MeshKind::Capsule: return capsule();
    case MeshKind::Cylinder: return cylinder();
    case MeshKind::Plane: return plane();
    case MeshKind::Ramp: return ramp();
  }
  return box();
}

std::string_view meshKindName(MeshKind kind) { return kNames[static_cast<std::size_t>(kind)]; }

std::optional<MeshKind> parseMeshKind(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<MeshKind>(i);
  return std::nullopt;
}

}  // namespace rf::render
