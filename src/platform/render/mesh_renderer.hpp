// MeshRenderer: one of the primitive meshes (see primitive_mesh.hpp for their unit sizes),
// placed by its object's transform and drawn with its material.
#pragma once

#include "platform/render/primitive_mesh.hpp"
#include "platform/render/renderer.hpp"

namespace rf {

class MeshRenderer : public Renderer {
public:
  static constexpr const char* kTypeName = "MeshRenderer";
  static void describe(TypeBuilder<MeshRenderer>& b);

  render::MeshKind mesh = render::MeshKind::Box;

  BoundingSphere bounds() const override;
};

}  // namespace rf
