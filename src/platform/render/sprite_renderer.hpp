// SpriteRenderer: a picture by name on a quad in its object's XY plane (facing -Z, towards a
// camera looking along +Z at it), `size` metres across, or turned to face the camera.
#pragma once

#include "platform/render/renderer.hpp"

#include <string>

namespace rf {

class SpriteRenderer : public Renderer {
public:
  static constexpr const char* kTypeName = "SpriteRenderer";
  static void describe(TypeBuilder<SpriteRenderer>& b);

  std::string sprite;     // picture name; empty draws a plain quad of `color`
  Color color = Color::white();
  Vec2 size{1, 1};        // metres, before the object's scale
  bool flipX = false, flipY = false;
  bool billboard = false;

  BoundingSphere bounds() const override;
};

}  // namespace rf
