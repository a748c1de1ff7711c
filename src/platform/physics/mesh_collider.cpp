// MeshCollider: its triangles, loaded by name on first use and scaled with its object.
#include "platform/physics/mesh_collider.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/physics.hpp"

namespace rf {

// Triangles are kept as a source and, for a scale other than one, as a single scaled copy.
// sharedMesh() loads the source when the name differs from the one last tried, shape() makes the
// copy on demand, and shapeUnchanged() compares pointers, so that asking at a sync touches no
// vertex.
void MeshCollider::setSharedMesh(std::shared_ptr<const TriangleMesh> m) {
  source_ = std::move(m);
  tried_ = true;
  // Noting the present name as loaded keeps sharedMesh() from replacing the given triangles until
  // another name is written.
  loadedName_ = mesh;
  scaled_.reset();
  edited();
}

std::shared_ptr<const TriangleMesh> MeshCollider::sharedMesh() const {
  if (!tried_ || loadedName_ != mesh.get()) {
    // Set before loading, so a name that fails is not tried again at each call.
    tried_ = true;
    loadedName_ = mesh;
    scaled_.reset();
    source_ = mesh->empty() ? nullptr : world().service<Physics>().mesh(mesh);
  }
  return source_;
}

std::optional<ShapeDesc> MeshCollider::shape(const Vec3& scale) const {
  auto src = sharedMesh();
  if (!src) return std::nullopt;
  if (scale == Vec3(1)) return ShapeDesc::triangles(src);
  if (!scaled_ || scaledBy_ != scale) {
    auto m = std::make_shared<TriangleMesh>(*src);
    for (Vec3& v : m->vertices) v *= scale;
    scaled_ = std::move(m);
    scaledBy_ = scale;
  }
  return ShapeDesc::triangles(scaled_);
}

bool MeshCollider::shapeUnchanged(const std::optional<ShapeDesc>& applied, const Vec3& scale) const {
  if (!tried_ || loadedName_ != mesh.get()) return false;  // another mesh was named: load it
  if (!source_) return !applied;
  const std::shared_ptr<const TriangleMesh>& current = scale == Vec3(1) ? source_ : scaled_;
  return applied && applied->type == ShapeType::Mesh && current && applied->mesh == current &&
         (scale == Vec3(1) || scaledBy_ == scale);
}

}  // namespace rf
