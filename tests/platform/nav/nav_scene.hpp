// Geometry for navigation tests: a 40 x 40 floor at y = 0, a tall box in the middle that paths
// must go around, and a raised platform whose top cannot be reached from the floor.
#pragma once

#include "platform/nav/nav_mesh_builder.hpp"

namespace rf::test {

inline void addQuad(TriangleMesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, bool flip = false) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {a, b, c, d});
  if (flip)
    m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  else
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

inline void addFloor(TriangleMesh& m, float x0, float z0, float x1, float z1, float y, bool flip = false) {
  addQuad(m, {x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, flip);
}

// A closed box from lo to hi.
inline void addBox(TriangleMesh& m, Vec3 lo, Vec3 hi) {
  addFloor(m, lo.x, lo.z, hi.x, hi.z, hi.y);
  addFloor(m, lo.x, lo.z, hi.x, hi.z, lo.y, true);
  addQuad(m, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z});
  addQuad(m, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z});
  addQuad(m, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z});
  addQuad(m, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z});
}

// The obstacle's footprint and the platform's top.
inline constexpr float kBoxX = 2, kBoxZ = 5;
inline const Vec3 kIslandTop{12, 1.5f, 12};

inline TriangleMesh arena() {
  TriangleMesh m;
  addFloor(m, -20, -20, 20, 20, 0);
  addBox(m, {-kBoxX, 0, -kBoxZ}, {kBoxX, 3, kBoxZ});
  addBox(m, {10, 0, 10}, {14, 1.5f, 14});
  return m;
}

inline bool insideBox(const Vec3& p) { return std::abs(p.x) < kBoxX && std::abs(p.z) < kBoxZ && p.y < 2.5f; }

}  // namespace rf::test
