// NavMesh queries on Detour: nearest walkable point and straightened paths.
#include "platform/nav/nav_mesh.hpp"

#include "platform/core/random.hpp"
#include "platform/nav/nav_detour.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {
// Upper bound on the search nodes one query may use, fixed when the constructor initialises it.
constexpr int kQueryNodes = 4096;
constexpr int kMaxCorners = 256;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Detour draws its random numbers through a bare function: the world's source is lent to it
// for one query on this thread.
thread_local Random* tAzar = nullptr;
// Detour expects numbers in [0, 1), so the cap keeps a draw from reaching 1. With no source lent
// it yields 0.
float azarDetour() { return tAzar ? std::min(tAzar->value(), 0.9999f) : 0.0f; }
}  // namespace

float NavPath::length() const {
  float total = 0;
  // Starting at 1 makes an empty or single-corner path 0 long. Corners (0,0,0), (3,0,0), (3,0,4)
  // give 3 + 4 = 7.
  for (std::size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
  return total;
}

NavMesh::NavMesh(std::shared_ptr<const Data> data) : data_(std::move(data)), query_(std::make_unique<Query>()) {
  // Tests the member because the parameter has been moved from. Without a mesh the query pointer
  // stays null, which every search below checks first and answers with an empty result.
  if (!data_ || !data_->mesh) return;
  query_->query = dtAllocNavMeshQuery();
  if (query_->query && dtStatusFailed(query_->query->init(data_->mesh, kQueryNodes))) {
    dtFreeNavMeshQuery(query_->query);
    // Cleared because ~Query frees this pointer too, and so that later searches see there is no
    // query.
    query_->query = nullptr;
  }
}

NavMesh::~NavMesh() = default;

int NavMesh::tileCount() const { return data_ ? data_->tiles : 0; }
int NavMesh::polygonCount() const { return data_ ? data_->polygons : 0; }

std::optional<NavHit> NavMesh::samplePosition(const Vec3& point, float maxDistance, NavAreaMask areas) const {
  const dtNavMeshQuery* q = query_->query;
  // Written as a negated comparison so that NaN is refused as well; a distance of 0 is allowed.
  if (!q || !finite(point) || !(maxDistance >= 0) || !std::isfinite(maxDistance)) return std::nullopt;
  const dtQueryFilter filter = nav::filterFor(areas);
  const float extents[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(q->findNearestPoly(&point.x, extents, &filter, &ref, nearest)) || !ref) return std::nullopt;
  const Vec3 p(nearest[0], nearest[1], nearest[2]);
  const float d = glm::length(p - point);
  // The search box reaches further at its corners than the distance asked for: with maxDistance 2,
  // a point offset by (2, 2, 0) is in the box but about 2.83 away, so it is dropped here. The
  // small slack absorbs rounding.
  if (d > maxDistance + 1e-4f) return std::nullopt;
  return NavHit{p, d};
}

std::optional<NavHit> NavMesh::randomReachablePoint(const Vec3& from, float radius, Random& random,
                                                    NavAreaMask areas) const {
  const dtNavMeshQuery* q = query_->query;
  if (!q || !finite(from) || !(radius > 0) || !std::isfinite(radius)) return std::nullopt;
  const dtQueryFilter filter = nav::filterFor(areas);
  dtPolyRef start = 0;
  float nearest[3];
  if (dtStatusFailed(q->findNearestPoly(&from.x, nav::kStartExtents, &filter, &start, nearest)) || !start)
    return std::nullopt;
  // Only polygons joined to the walker's own: a point on a roof or a cut-off ledge would make the
  // path search flood the whole mesh before it gives up.
  dtPolyRef ref = 0;
  float point[3];
  tAzar = &random;
  // The radius limits which polygons are visited, not the exact point, so the result may lie
  // somewhat beyond it.
  const dtStatus st = q->findRandomPointAroundCircle(start, nearest, radius, &filter, azarDetour, &ref, point);
  tAzar = nullptr;
  if (dtStatusFailed(st) || !ref) return std::nullopt;
  const Vec3 p(point[0], point[1], point[2]);
  // Measured from the caller's position, not from the snapped start.
  return NavHit{p, glm::length(p - from)};
}

nav::PolyPath nav::planPath(const dtNavMeshQuery& q, const float* from, const float* to, const dtQueryFilter& filter) {
  PolyPath out;
  dtPolyRef startRef = 0, endRef = 0;
  if (dtStatusFailed(q.findNearestPoly(from, kStartExtents, &filter, &startRef, out.start)) || !startRef)
    return out;
  // The end's box is wider than the start's: a goal 5 units sideways from the mesh can still be
  // snapped, while a start that far off leaves the path Invalid.
  if (dtStatusFailed(q.findNearestPoly(to, kEndExtents, &filter, &endRef, out.end)) || !endRef) return out;
  out.polys.resize(kMaxPathPolys);
  int n = 0;
  const dtStatus st = q.findPath(startRef, endRef, out.start, out.end, &filter, out.polys.data(), &n, kMaxPathPolys);
  if (dtStatusFailed(st) || n == 0) {
    out.polys.clear();
    return out;
  }
  out.polys.resize(static_cast<std::size_t>(n));
  out.status = NavPathStatus::Complete;
  // Comparing the last polygon also catches a route cut off at kMaxPathPolys, which ends short of
  // the goal's polygon.
  if (out.polys.back() != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT)) {
    out.status = NavPathStatus::Partial;
    float closest[3];
    // The end must lie on the last polygon of the list, so it moves from the goal's snapped point
    // to the spot there closest to the goal.
    if (dtStatusSucceed(q.closestPointOnPoly(out.polys.back(), to, closest, nullptr)))
      for (int i = 0; i < 3; ++i) out.end[i] = closest[i];
  }
  return out;
}

NavPath NavMesh::findPath(const Vec3& from, const Vec3& to, NavAreaMask areas) const {
  NavPath path;
  const dtNavMeshQuery* q = query_->query;
  if (!q || !finite(from) || !finite(to)) return path;
  const dtQueryFilter filter = nav::filterFor(areas);
  const nav::PolyPath polys = nav::planPath(*q, &from.x, &to.x, filter);
  if (polys.status == NavPathStatus::Invalid) return path;
  float corners[kMaxCorners * 3];
  int n = 0;
  if (dtStatusFailed(q->findStraightPath(polys.start, polys.end, polys.polys.data(), static_cast<int>(polys.polys.size()),
                                         corners, nullptr, nullptr, &n, kMaxCorners)))
    return path;
  // Set only once straightening has succeeded, so a failure returns the path as constructed,
  // without corners.
  path.status = polys.status;
  for (int i = 0; i < n; ++i) path.corners.emplace_back(corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
  return path;
}

}  // namespace rf
