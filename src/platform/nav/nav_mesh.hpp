// A navigation mesh for one map and the queries on it: the nearest walkable point and paths.
// Built by buildNavMesh (nav_mesh_builder.hpp); several NavMesh objects may share one built
// mesh (each world has its own query state). No Detour type appears here.
//
// Contract:
// - Positions are world positions; results lie on the walkable surface.
// - An area mask has bit N set for area N; everything the builder marks walkable is area 0,
//   so mask 1 (or kAllNavAreas) sees all of it.
// - Queries never throw; non-finite input finds nothing.
#pragma once

#include "platform/math/math.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace rf {

class Random;

using NavAreaMask = std::uint32_t;
inline constexpr NavAreaMask kAllNavAreas = 0xffffffffu;

struct NavHit {
  Vec3 position{0, 0, 0};
  float distance = 0;  // from the query point
};

enum class NavPathStatus { Complete, Partial, Invalid };

struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vec3> corners;  // from the start to the end (or the nearest reachable point)
  float length() const;
};

class NavMesh {
public:
  struct Data;  // the built Detour mesh, shared between NavMesh objects
  explicit NavMesh(std::shared_ptr<const Data> data);
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // The walkable point nearest to `point`, no farther than maxDistance.
  std::optional<NavHit> samplePosition(const Vec3& point, float maxDistance,
                                       NavAreaMask areas = kAllNavAreas) const;
  // A random walkable point that a walker at `from` can reach, within about `radius` of it along
  // the mesh (chosen by area, with `random`); none when `from` is off the mesh.
  std::optional<NavHit> randomReachablePoint(const Vec3& from, float radius, Random& random,
                                             NavAreaMask areas = kAllNavAreas) const;
  // A path between the walkable points near `from` and `to`; Partial when `to` cannot be
  // reached (the path then ends at the reachable point nearest to it), Invalid when either end
  // is too far from the mesh.
  NavPath findPath(const Vec3& from, const Vec3& to, NavAreaMask areas = kAllNavAreas) const;

  int tileCount() const;
  int polygonCount() const;
  const std::shared_ptr<const Data>& data() const { return data_; }

  struct Query;  // Detour's query state, for NavAgent in this folder
  Query& query() const { return *query_; }

private:
  std::shared_ptr<const Data> data_;
  std::unique_ptr<Query> query_;
};

}  // namespace rf
