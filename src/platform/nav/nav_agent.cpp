// NavAgent on a Detour path corridor: plan, steer towards the next corner, brake, move along
// the surface.
#include "platform/nav/nav_agent.hpp"

#include "platform/nav/nav_detour.hpp"

#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rf {

namespace {
// Half sizes of the box searched for the mesh when an agent is placed.
constexpr float kPlaceExtents[3] = {2, 4, 2};
// A new destination closer than this to the last planned one slides the path's end instead
// of planning again (agents chasing a player set it every frame).
constexpr float kReplanDistance = 1.0f;
constexpr int kCorners = 16;
// A step straightens this many corners first, enough to steer by; only when the length through
// them falls within the braking distance does it straighten the rest.
constexpr int kSteerCorners = 4;
constexpr float kArrived = 1e-3f;
// Corners found a few steps back along the same path still steer right while the walk since has
// stayed well short of the first of them: straightening is most of a walking agent's frame.
constexpr std::uint64_t kCornerSteps = 6;
constexpr float kCornerMargin = 0.5f;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 flat(const Vec3& v) { return {v.x, 0, v.z}; }

float moveTowardsAngle(float current, float target, float maxDelta) {
  float delta = std::fmod(target - current, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  if (std::abs(delta) <= maxDelta) return target;
  return current + (delta > 0 ? maxDelta : -maxDelta);
}
}  // namespace

struct NavAgent::Impl {
  dtPathCorridor corridor;
  dtQueryFilter filter = nav::filterFor(kAllNavAreas);
  // The corners last straightened, for a few corners and for all: a standing agent asks again
  // every frame, and straightening reads the mesh along the whole path.
  struct Corners {
    std::uint64_t version = 0;  // of the corridor they came from; 0: none yet
    std::uint64_t steps = 0;    // the steps taken along it then
    float walked = 0;           // the distance walked then
    float reach = 0;            // from there to the first corner
    int n = 0;
    float verts[kCorners * 3];
    unsigned char flags[kCorners];
  };
  Corners few, all;
  std::uint64_t version = 1;  // moves on with every new path or place
  std::uint64_t steps = 0;    // moves on with every step along the path
  float walked = 0;           // along it
  void changed() { ++version; }
  void stepped(float length) {
    ++steps;
    walked += length;
  }
  const Corners& corners(int max, dtNavMeshQuery* q, const Vec3& at) {
    Corners& c = max < kCorners ? few : all;
    const bool recent = c.version == version && c.n > 0 && steps - c.steps < kCornerSteps &&
                        walked - c.walked < c.reach - kCornerMargin;
    if (c.version != version || (c.steps != steps && !recent)) {
      dtPolyRef polys[kCorners];
      c.n = corridor.findCorners(c.verts, c.flags, polys, max, q, &filter);
      c.version = version;
      c.steps = steps;
      c.walked = walked;
      c.reach = c.n > 0 ? glm::length(Vec3(c.verts[0], c.verts[1], c.verts[2]) - at) : 0.0f;
    }
    return c;
  }
};

NavAgent::NavAgent(const NavMesh& mesh, const Vec3& position, float yawDegrees)
    : mesh_(mesh), impl_(std::make_unique<Impl>()), yaw_(yawDegrees) {
  impl_->corridor.init(nav::kMaxPathPolys);
  warp(position);
}

NavAgent::~NavAgent() = default;

bool NavAgent::warp(const Vec3& p) {
  hasPath_ = pending_ = false;
  status_ = NavPathStatus::Invalid;
  velocity_ = desiredVelocity_ = Vec3(0);
  if (!finite(p)) return false;
  position_ = p;
  onMesh_ = false;
  const dtNavMeshQuery* q = mesh_.query().query;
  if (!q) return false;
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(q->findNearestPoly(&p.x, kPlaceExtents, &impl_->filter, &ref, nearest)) || !ref) return false;
  impl_->corridor.reset(ref, nearest);
  impl_->changed();
  position_ = Vec3(nearest[0], nearest[1], nearest[2]);
  onMesh_ = true;
  return true;
}

bool NavAgent::setDestination(const Vec3& target) {
  if (!onMesh_ || !finite(target)) return false;
  destination_ = target;
  pending_ = true;
  return true;
}

void NavAgent::resetPath() {
  hasPath_ = pending_ = false;
  status_ = NavPathStatus::Invalid;
  if (onMesh_) impl_->corridor.reset(impl_->corridor.getFirstPoly(), &position_.x);
  impl_->changed();
}

void NavAgent::setVelocity(const Vec3& v) {
  if (finite(v)) velocity_ = v;
}

void NavAgent::plan() {
  pending_ = false;
  dtNavMeshQuery* q = mesh_.query().query;
  if (!q) return;
  dtPathCorridor& corridor = impl_->corridor;
  impl_->changed();
  if (hasPath_ && status_ == NavPathStatus::Complete && glm::length(destination_ - plannedFor_) < kReplanDistance &&
      corridor.moveTargetPosition(&destination_.x, q, &impl_->filter))
    return;
  const nav::PolyPath path = nav::planPath(*q, &position_.x, &destination_.x, impl_->filter);
  plannedFor_ = destination_;
  status_ = path.status;
  hasPath_ = path.status != NavPathStatus::Invalid;
  if (!hasPath_) {
    corridor.reset(corridor.getFirstPoly(), &position_.x);
    return;
  }
  corridor.reset(path.polys.front(), &position_.x);
  corridor.setCorridor(path.end, path.polys.data(), static_cast<int>(path.polys.size()));
}

// The length along the path's first `corners` corners (at most kCorners), then straight to its end.
float NavAgent::pathDistance(Vec3* steer, bool* last, int corners) const {
  const Impl::Corners& found = impl_->corners(std::min(corners, kCorners), mesh_.query().query, position_);
  const int n = found.n;
  const float* verts = found.verts;
  const unsigned char* flags = found.flags;
  if (n <= 0) {
    if (steer) *steer = position_;
    if (last) *last = true;
    return 0;
  }
  Vec3 prev = position_;
  float total = 0;
  for (int i = 0; i < n; ++i) {
    const Vec3 c(verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]);
    total += glm::length(c - prev);
    prev = c;
  }
  if (!(flags[n - 1] & DT_STRAIGHTPATH_END)) {
    const float* t = impl_->corridor.getTarget();
    total += glm::length(Vec3(t[0], t[1], t[2]) - prev);
  }
  if (steer) *steer = Vec3(verts[0], verts[1], verts[2]);
  if (last) *last = n == 1 && (flags[0] & DT_STRAIGHTPATH_END);
  return total;
}

float NavAgent::remainingDistance() const {
  if (pending_ || !hasPath_) return std::numeric_limits<float>::infinity();
  return pathDistance(nullptr, nullptr, kCorners);
}

std::vector<Vec3> NavAgent::corners() const {
  std::vector<Vec3> out{position_};
  if (!hasPath_) return out;
  const Impl::Corners& found = impl_->corners(kCorners, mesh_.query().query, position_);
  const int n = found.n;
  const float* verts = found.verts;
  for (int i = 0; i < n; ++i) out.emplace_back(verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]);
  return out;
}

void NavAgent::update(float dt) {
  if (!onMesh_ || !(dt > 0) || !std::isfinite(dt)) return;
  dtNavMeshQuery* q = mesh_.query().query;
  if (!q) return;
  if (pending_) plan();

  const float speed = std::isfinite(params.speed) ? std::max(0.0f, params.speed) : 0.0f;
  const float accel = std::isfinite(params.acceleration) ? std::max(0.0f, params.acceleration) : 0.0f;
  const float stopAt = std::isfinite(params.stoppingDistance) ? std::max(0.0f, params.stoppingDistance) : 0.0f;

  Vec3 desired(0);
  float remaining = 0;
  bool lastLeg = false;
  bool arrived = true;
  if (hasPath_ && !stopped_) {
    Vec3 steer;
    // Through a few corners the length is at most the whole path's; while even that much is
    // beyond the point where the agent must brake or stop, the whole path changes nothing here.
    const float brakeFrom =
        stopAt + kArrived + (params.autoBraking && accel > 0 ? speed * speed / (2 * accel) : 0.0f);
    remaining = pathDistance(&steer, &lastLeg, kSteerCorners);
    if (remaining < brakeFrom) remaining = pathDistance(&steer, &lastLeg, kCorners);
    const float toStop = remaining - stopAt;
    arrived = toStop <= kArrived;
    const Vec3 towards = flat(steer - position_);
    const float len = glm::length(towards);
    if (!arrived && len > 1e-5f) {
      float want = speed;
      // The speed from which this deceleration still stops in time.
      if (params.autoBraking && accel > 0) want = std::min(want, std::sqrt(2 * accel * toStop));
      desired = towards / len * want;
    }
  }
  desiredVelocity_ = desired;

  if (arrived && hasPath_ && !stopped_ && params.autoBraking) {
    velocity_ = Vec3(0);
  } else {
    const Vec3 change = desired - velocity_;
    const float cl = glm::length(change);
    const float maxChange = accel * dt;
    velocity_ = cl <= maxChange ? desired : velocity_ + change * (maxChange / cl);
  }
  velocity_.y = 0;
  const float vl = glm::length(velocity_);
  if (vl > speed) velocity_ = speed > 0 ? velocity_ * (speed / vl) : Vec3(0);

  Vec3 step = velocity_ * dt;
  const float stepLen = glm::length(step);
  if (hasPath_ && lastLeg && stepLen > remaining) step = remaining > 0 ? step * (remaining / stepLen) : Vec3(0);
  if (glm::length(step) > 1e-6f) {
    const Vec3 target = position_ + step;
    impl_->corridor.movePosition(&target.x, q, &impl_->filter);
    impl_->stepped(glm::length(step));
    const float* p = impl_->corridor.getPos();
    position_ = Vec3(p[0], p[1], p[2]);
  }

  if (glm::length(flat(velocity_)) > 0.05f && std::isfinite(params.angularSpeed)) {
    const float target = glm::degrees(std::atan2(velocity_.x, velocity_.z));
    yaw_ = moveTowardsAngle(yaw_, target, std::max(0.0f, params.angularSpeed) * dt);
  }
}

}  // namespace rf
