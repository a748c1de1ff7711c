/*
 * Draws every number from one seeded engine, so the same seed and order of calls repeat the same
 * results.
 */
#include "platform/core/random.hpp"

#include <cmath>

namespace rf {

float Random::value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_); }

float Random::range(float lo, float hi) {
  if (hi < lo) std::swap(lo, hi);
  return lo + (hi - lo) * value();
}

int Random::range(int lo, int hiExclusive) {
  // An empty range returns lo without drawing; otherwise range(0, 3) gives 0, 1 or 2.
  if (hiExclusive <= lo) return lo;
  return std::uniform_int_distribution<int>(lo, hiExclusive - 1)(engine_);
}

int Random::rangeInclusive(int lo, int hi) {
  if (hi < lo) std::swap(lo, hi);
  return std::uniform_int_distribution<int>(lo, hi)(engine_);
}

bool Random::chance(float p) { return value() < p; }

Vec3 Random::insideUnitSphere() {
  for (;;) {
    Vec3 v{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    // Points in the cube's corners are redrawn, which keeps the density even, so the number of
    // draws varies.
    if (glm::dot(v, v) <= 1.0f) return v;
  }
}

Vec3 Random::onUnitSphere() {
  for (;;) {
    Vec3 v = insideUnitSphere();
    float len = std::sqrt(glm::dot(v, v));
    // Too near the centre, the division would magnify rounding or divide by zero.
    if (len > 1e-4f) return v / len;
  }
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    Vec2 v{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (glm::dot(v, v) <= 1.0f) return v;
  }
}

}  // namespace rf
