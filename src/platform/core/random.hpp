// The world's seeded random source, with the ranges the game uses.
#pragma once

#include "platform/math/math.hpp"

#include <cstdint>
#include <random>

namespace rf {

class Random {
public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void seed(std::uint64_t s) { engine_.seed(s); }

  float value();                              // [0, 1]
  float range(float minInclusive, float maxInclusive);
  int range(int minInclusive, int maxExclusive);  // returns min when max <= min
  int rangeInclusive(int minInclusive, int maxInclusive);
  bool chance(float probability);             // true with that probability
  Vec3 insideUnitSphere();
  Vec3 onUnitSphere();
  Vec2 insideUnitCircle();

private:
  std::mt19937_64 engine_;
};

}  // namespace rf
