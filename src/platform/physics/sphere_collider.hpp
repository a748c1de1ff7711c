// SphereCollider: a sphere of `radius` centred at `center`, in its object's frame; the largest
// scale axis scales the radius.
#pragma once

#include "platform/physics/collider.hpp"

#include <algorithm>

namespace rf {

class SphereCollider : public Collider {
public:
  static constexpr const char* kTypeName = "SphereCollider";
  static void describe(TypeBuilder<SphereCollider>& b) {
    b.inherit<Collider>().field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
  }

  ColliderField<Vec3> center{this, Vec3(0, 0, 0)};
  ColliderField<float> radius{this, 0.5f};

  std::optional<ShapeDesc> shape(const Vec3& scale) const override {
    const Vec3 s = glm::abs(scale);
    return ShapeDesc::sphere(radius * std::max({s.x, s.y, s.z}), center.get() * scale);
  }
};

}  // namespace rf
