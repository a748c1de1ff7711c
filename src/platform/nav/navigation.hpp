// Navigation: the per-world navigation service. When a scene has loaded it builds the scene's
// navigation mesh from the static solid colliders (kept by geometry, so loading the same map
// again reuses the mesh), and answers nearest-point and path queries on it.
//
// Contract:
// - The mesh is built in sceneLoaded, before the scene's Start callbacks; a NavMeshSurface in
//   the scene, if any, gives the build settings and the layers that count.
// - generation() changes whenever the mesh is replaced; agents re-place themselves then.
// - Without a mesh (nothing walkable, or a failed build, which is logged) queries find nothing.
#pragma once

#include "platform/core/service.hpp"
#include "platform/nav/nav_mesh.hpp"
#include "platform/nav/nav_mesh_builder.hpp"

#include <memory>
#include <optional>

namespace rf {

class Navigation : public Service {
public:
  explicit Navigation(World& world);

  void sceneLoaded(const std::string& scene) override;

  // Builds (or takes from the cache) the mesh of the current static colliders. False (logged)
  // when the build failed; the previous mesh is dropped either way.
  bool rebuild();
  // Uses a mesh built elsewhere (tests, tools).
  void setMesh(std::shared_ptr<const NavMesh::Data> data);

  const std::shared_ptr<NavMesh>& mesh() const { return mesh_; }
  std::uint64_t generation() const { return generation_; }
  bool lastBuildWasCached() const { return cached_; }
  NavMeshCache& cache() { return cache_; }

  std::optional<NavHit> samplePosition(const Vec3& point, float maxDistance, NavAreaMask areas = kAllNavAreas) const;
  std::optional<NavHit> randomReachablePoint(const Vec3& from, float radius, Random& random,
                                             NavAreaMask areas = kAllNavAreas) const;
  NavPath calculatePath(const Vec3& from, const Vec3& to, NavAreaMask areas = kAllNavAreas) const;

private:
  void addConsole();
  NavMeshCache cache_;
  std::shared_ptr<NavMesh> mesh_;
  std::uint64_t generation_ = 0;
  bool cached_ = false;
};

}  // namespace rf
