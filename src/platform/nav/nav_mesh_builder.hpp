// Builds navigation meshes from triangles with Recast, tile by tile (tiles in parallel), and
// keeps built meshes by a hash of their geometry and settings so that loading the same map again
// costs no build: in the world, in the process (other worlds' meshes) and on disk.
#pragma once

#include "platform/nav/nav_mesh.hpp"
#include "platform/physics/physics_types.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

// Built meshes shared by every world of a process. A built mesh never changes, so handing one
// to several worlds shares no mutable state; each world queries it with its own query objects.
class NavMeshShare {
public:
  static NavMeshShare& process();
  std::shared_ptr<const NavMesh::Data> find(std::uint64_t key);
  void add(std::uint64_t key, std::shared_ptr<const NavMesh::Data> data);

private:
  static constexpr std::size_t kKept = 8;  // maps of a session; the oldest goes first
  std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<const NavMesh::Data>>> meshes_;
};

class NavMeshCache {
public:
  enum class Source { Built, World, Process, Disk };

  // The mesh for this geometry, built now unless an equal input was built before.
  NavBuildResult get(const TriangleMesh& geometry, const NavMeshSettings& settings);
  bool lastWasHit() const { return lastSource_ != Source::Built; }
  Source lastSource() const { return lastSource_; }
  // Why the disk cache was passed over in the last get (a refused file, a failed write).
  const std::vector<std::string>& lastProblems() const { return problems_; }
  std::size_t size() const { return meshes_.size(); }
  void clear() { meshes_.clear(); }

  // Meshes of other worlds in this process (none by default).
  void setShare(NavMeshShare* share) { share_ = share; }
  // A folder keeping built meshes between runs, one file per input ("" for none).
  void setDirectory(std::string dir) { directory_ = std::move(dir); }
  const std::string& directory() const { return directory_; }
  std::string fileFor(std::uint64_t key) const;

private:
  std::shared_ptr<const NavMesh::Data> readFile(std::uint64_t key);
  void writeFile(std::uint64_t key, const NavMesh::Data& data);

  std::map<std::uint64_t, std::shared_ptr<const NavMesh::Data>> meshes_;
  NavMeshShare* share_ = nullptr;
  std::string directory_;
  Source lastSource_ = Source::Built;
  std::vector<std::string> problems_;
};

}  // namespace rf
