// BoxCollider: a box of `size` centred at `center`, in its object's frame (scaled with it).
#pragma once

#include "platform/physics/collider.hpp"

namespace rf {

class BoxCollider : public Collider {
public:
  static constexpr const char* kTypeName = "BoxCollider";
  static void describe(TypeBuilder<BoxCollider>& b) {
    b.inherit<Collider>().field("center", &BoxCollider::center).field("size", &BoxCollider::size);
  }

  ColliderField<Vec3> center{this, Vec3(0, 0, 0)};
  ColliderField<Vec3> size{this, Vec3(1, 1, 1)};

  std::optional<ShapeDesc> shape(const Vec3& scale) const override {
    return ShapeDesc::box(glm::abs(size.get() * scale) * 0.5f, center.get() * scale);
  }
};

}  // namespace rf
