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

  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};

  std::optional<ShapeDesc> shape(const Vec3& scale) const override {
    return ShapeDesc::box(glm::abs(size * scale) * 0.5f, center * scale);
  }
};

}  // namespace rf
