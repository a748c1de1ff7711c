// Detour's side of NavMesh, shared by the files of this folder only (never included by users).
#pragma once

#include "platform/nav/nav_mesh.hpp"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

namespace rf {

struct NavMesh::Data {
  dtNavMesh* mesh = nullptr;
  int tiles = 0, polygons = 0;
  float agentRadius = 0.5f, agentHeight = 2.0f;
  Data() = default;
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;
  ~Data() { dtFreeNavMesh(mesh); }
};

struct NavMesh::Query {
  dtNavMeshQuery* query = nullptr;
  Query() = default;
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query() { dtFreeNavMeshQuery(query); }
};

namespace nav {

inline constexpr int kMaxPathPolys = 512;
// Half sizes of the box searched for the mesh around a path's start and end.
inline constexpr float kStartExtents[3] = {2, 4, 2};
inline constexpr float kEndExtents[3] = {6, 10, 6};

inline dtQueryFilter filterFor(NavAreaMask areas) {
  dtQueryFilter f;
  // Each polygon's flags hold one bit per area (see the builder), so the mask is the filter.
  f.setIncludeFlags(static_cast<unsigned short>(areas & 0xffffu));
  f.setExcludeFlags(0);
  return f;
}

// The polygons from the walkable point near `from` to the one near `to` (or the reachable
// polygon nearest to it), with both ends on the mesh.
struct PolyPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<dtPolyRef> polys;
  float start[3] = {0, 0, 0};
  float end[3] = {0, 0, 0};
};
PolyPath planPath(const dtNavMeshQuery& q, const float* from, const float* to, const dtQueryFilter& filter);

}  // namespace nav
}  // namespace rf
