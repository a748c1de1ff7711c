// Map-sized test levels for the physics and navigation benchmarks: a rolling terrain of
// `size` x `size` metres and box obstacles scattered over it, the same on every run.
#pragma once

#include "platform/physics/physics_types.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace rf::bench {

struct Obstacle {
  Vec3 center;
  Vec3 half;
};

// A fixed sequence in [0, 1) (the benchmarks must place things the same way every run).
class Sequence {
public:
  explicit Sequence(std::uint32_t seed) : s_(seed) {}
  float next() {
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<float>(s_ >> 8) / static_cast<float>(1u << 24);
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }

private:
  std::uint32_t s_;
};

inline float terrainHeight(float x, float z) {
  return 3.0f * std::sin(x * 0.02f) * std::cos(z * 0.017f) + 1.5f * std::sin((x + z) * 0.05f);
}

// A grid of `cells` x `cells` quads from (0, 0) to (size, size).
inline TriangleMesh terrain(float size, int cells) {
  TriangleMesh m;
  const float step = size / static_cast<float>(cells);
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float x = static_cast<float>(i) * step, z = static_cast<float>(j) * step;
      m.vertices.emplace_back(x, terrainHeight(x, z), z);
    }
  const auto row = static_cast<std::uint32_t>(cells + 1);
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(cells); ++j)
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(cells); ++i) {
      const std::uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, d, a, d, b});
    }
  return m;
}

inline std::vector<Obstacle> obstacles(float size, int count, std::uint32_t seed = 7) {
  Sequence r(seed);
  std::vector<Obstacle> out;
  for (int i = 0; i < count; ++i) {
    const float x = r.range(10, size - 10), z = r.range(10, size - 10);
    const Vec3 half(r.range(1, 6), r.range(1.5f, 5), r.range(1, 6));
    out.push_back({{x, terrainHeight(x, z) + half.y - 0.5f, z}, half});
  }
  return out;
}

inline void addBox(TriangleMesh& m, const Obstacle& o) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (int i = 0; i < 8; ++i)
    m.vertices.push_back(o.center + Vec3(i & 1 ? o.half.x : -o.half.x, i & 2 ? o.half.y : -o.half.y,
                                         i & 4 ? o.half.z : -o.half.z));
  static constexpr std::uint32_t faces[36] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                              2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
  for (std::uint32_t f : faces) m.indices.push_back(base + f);
}

}  // namespace rf::bench
