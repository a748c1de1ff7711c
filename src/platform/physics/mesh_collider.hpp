// MeshCollider: static triangles, from a mesh file of the assets ("mesh": a name under
// assets/meshes/, without ".obj") or handed over by code. Meant for map geometry: on a moving
// rigid body it counts as its bounding box.
#pragma once

#include "platform/physics/collider.hpp"

#include <memory>
#include <string>

namespace rf {

class MeshCollider : public Collider {
public:
  static constexpr const char* kTypeName = "MeshCollider";
  static void describe(TypeBuilder<MeshCollider>& b) { b.inherit<Collider>().field("mesh", &MeshCollider::mesh); }

  ColliderField<std::string> mesh{this, std::string()};  // asset name; read on first use

  // Triangles in the object's frame; replaces whatever `mesh` named.
  void setSharedMesh(std::shared_ptr<const TriangleMesh> m);
  std::shared_ptr<const TriangleMesh> sharedMesh() const;

  std::optional<ShapeDesc> shape(const Vec3& scale) const override;
  bool shapeUnchanged(const std::optional<ShapeDesc>& applied, const Vec3& scale) const override;

private:
  mutable std::shared_ptr<const TriangleMesh> source_;
  mutable std::string loadedName_;
  mutable bool tried_ = false;
  // The source scaled, kept while the scale stays the same.
  mutable std::shared_ptr<const TriangleMesh> scaled_;
  mutable Vec3 scaledBy_{1, 1, 1};
};

}  // namespace rf
