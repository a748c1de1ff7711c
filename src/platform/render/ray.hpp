// A half-line in world space, as cameras make them for pointing and physics casts them.
#pragma once

#include "platform/math/math.hpp"

namespace rf {

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace rf
