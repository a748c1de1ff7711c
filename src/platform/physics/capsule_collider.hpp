// CapsuleCollider: a capsule `height` long (end caps included) of `radius`, along `direction`
// (0 = X, 1 = Y, 2 = Z) of its object's frame, centred at `center`.
#pragma once

#include "platform/physics/collider.hpp"

#include <algorithm>

namespace rf {

class CapsuleCollider : public Collider {
public:
  static constexpr const char* kTypeName = "CapsuleCollider";
  static void describe(TypeBuilder<CapsuleCollider>& b) {
    b.inherit<Collider>()
        .field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
  }

  ColliderField<Vec3> center{this, Vec3(0, 0, 0)};
  ColliderField<float> radius{this, 0.5f};
  ColliderField<float> height{this, 2.0f};
  ColliderField<int> direction{this, 1};

  std::optional<ShapeDesc> shape(const Vec3& scale) const override {
    const int axis = direction >= 0 && direction <= 2 ? direction : 1;
    const Vec3 s = glm::abs(scale);
    const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    return ShapeDesc::capsule(radius * across, height * s[axis], axis, center.get() * scale);
  }
};

}  // namespace rf
