// SpriteRenderer fields and bounds.
#include "platform/render/sprite_renderer.hpp"

#include <algorithm>

namespace rf {

// Adds the sprite's own data fields to those of Renderer and gives the sphere that the visibility
// test uses.
void SpriteRenderer::describe(TypeBuilder<SpriteRenderer>& b) {
  b.inherit<Renderer>()
      .field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("size", &SpriteRenderer::size)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY)
      .field("billboard", &SpriteRenderer::billboard);
}

BoundingSphere SpriteRenderer::bounds() const {
  const Vec3 s = transform().lossyScale();
  const float scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
  // Half the diagonal times the largest scale covers the sprite at any rotation: size 3 by 4 at
  // scale 2 gives radius 5.
  return {transform().position(), 0.5f * math::magnitude(Vec3(size, 0)) * scale};
}

}  // namespace rf
