// Builds navigation meshes from triangles with Recast, tile by tile (tiles in parallel), and
// keeps built meshes by a hash of their geometry and settings so that loading the same map again
// costs no build.
#pragma once

#include "platform/nav/nav_mesh.hpp"
#include "platform/physics/physics_types.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace rf {

// Sizes in metres and degrees. The defaults suit a person-sized agent.
struct NavMeshSettings {
  float cellSize = 0.3f;         // horizontal resolution
  float cellHeight = 0.2f;       // vertical resolution
  float agentHeight = 2.0f;      // clearance needed above walkable ground
  float agentRadius = 0.5f;      // how far the mesh keeps from walls
  float agentMaxClimb = 0.4f;    // ledges that count as steps
  float agentMaxSlope = 45.0f;   // steepest walkable ground
  float regionMinSize = 8;       // cells; smaller islands are dropped
  float regionMergeSize = 20;    // cells; smaller regions merge with neighbours
  float edgeMaxLength = 12;      // metres along a border before it is split
  float edgeMaxError = 1.3f;     // cells of deviation allowed when simplifying borders
  float detailSampleDistance = 6;   // cells between height samples (0: none)
  float detailSampleMaxError = 1;   // cells of height error allowed
  int tileSize = 64;             // cells along a tile's side
  int threads = 0;               // 0: one per hardware thread
};

struct NavBuildResult {
  std::shared_ptr<const NavMesh::Data> data;  // null when the build failed
  std::string error;                          // why, when it failed
};

// Triangles may face either way; those that index outside the vertices or hold non-finite
// coordinates are left out. An empty input gives an empty (but valid) mesh.
NavBuildResult buildNavMesh(const TriangleMesh& geometry, const NavMeshSettings& settings);

// Identity of a build input: equal geometry and settings give equal keys.
std::uint64_t navMeshKey(const TriangleMesh& geometry, const NavMeshSettings& settings);

class NavMeshCache {
public:
  // The mesh for this geometry, built now unless an equal input was built before.
  NavBuildResult get(const TriangleMesh& geometry, const NavMeshSettings& settings);
  bool lastWasHit() const { return lastWasHit_; }
  std::size_t size() const { return meshes_.size(); }
  void clear() { meshes_.clear(); }

private:
  std::map<std::uint64_t, std::shared_ptr<const NavMesh::Data>> meshes_;
  bool lastWasHit_ = false;
};

}  // namespace rf
