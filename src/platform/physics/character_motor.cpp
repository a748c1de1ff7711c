// CharacterMotor: sweep-and-slide with capsule casts of the physics world, in three passes
// (horizontal with an optional step up, vertical, snap to the ground below).
#include "platform/physics/character_motor.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {
// Moves an upright capsule by casting it ahead and stopping a skin's width short of what it meets.
// Each move first pushes the capsule out of overlaps, then runs its passes on a local position
// that reaches position_ and the kinematic body only at the end. The ground state left by one move
// decides whether the next may step up or snap down. The setters ignore non-finite input and keep
// the height at two radii or more.
constexpr int kSlideIterations = 4;
constexpr int kRecoverIterations = 4;
// Shorter motions count as none, which also keeps the divisions by length away from zero.
constexpr float kMinMove = 1e-5f;
constexpr float kDegToRad = 3.14159265f / 180.0f;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float positive(float v, float fallback) { return std::isfinite(v) && v > 0 ? v : fallback; }
Vec3 horizontal(const Vec3& v) { return {v.x, 0, v.z}; }
}  // namespace

CharacterMotor::CharacterMotor(PhysicsWorld& world, const CharacterDesc& d) : world_(world) {
  position_ = finite(d.position) ? d.position : Vec3(0);
  center_ = finite(d.center) ? d.center : Vec3(0);
  radius_ = positive(d.radius, 0.5f);
  // Needs radius_ set first: a capsule shorter than its two end caps can't exist.
  height_ = std::max(positive(d.height, 2.0f), 2 * radius_);
  stepOffset_ = std::isfinite(d.stepOffset) ? std::max(0.0f, d.stepOffset) : 0.3f;
  slopeLimit_ = std::isfinite(d.slopeLimit) ? std::clamp(d.slopeLimit, 0.0f, 90.0f) : 45.0f;
  skinWidth_ = positive(d.skinWidth, 0.01f);
  group_ = d.group;
  user_ = d.user;

  BodyDesc body;
  body.type = BodyType::Kinematic;
  body.position = position_;
  body.shapes = {ShapeDesc::capsule(radius_, height_, 1, center_)};
  body.shapes[0].user = user_;
  body.layer = d.layer;
  body.group = d.group;
  body.user = d.user;
  body_ = world_.createBody(body);
}

CharacterMotor::~CharacterMotor() { world_.destroyBody(body_); }

// Distance from the capsule's centre to the centre of either end cap: height 2 and radius 0.5 give
// 0.5.
float CharacterMotor::halfSegment() const { return std::max(0.0f, height_ * 0.5f - radius_); }

bool CharacterMotor::walkable(const Vec3& n) const {
  // The y of a unit normal is the cosine of the slope, so a 45 degree limit asks for about 0.707.
  // The tolerance admits a slope right at the limit; the test for n.y > 0 still keeps vertical
  // walls out when the limit is 90.
  return n.y > 0 && n.y >= std::cos(slopeLimit_ * kDegToRad) - 1e-4f;
}

QueryFilter CharacterMotor::filter() const {
  return {world_.collisionMask(world_.layer(body_)), QueryTriggers::Ignore, body_, group_};
}

int CharacterMotor::layer() const { return world_.layer(body_); }
void CharacterMotor::setLayer(int l) { world_.setLayer(body_, l); }
void CharacterMotor::setGroup(std::uint32_t g) {
  group_ = g;
  world_.setGroup(body_, g);
}

void CharacterMotor::syncBody() { world_.setPose(body_, position_, Quat(1, 0, 0, 0)); }
void CharacterMotor::syncShape() {
  ShapeDesc capsule = ShapeDesc::capsule(radius_, height_, 1, center_);
  // The descriptor is built afresh, so the user value has to be put back each time.
  capsule.user = user_;
  world_.setShapes(body_, {capsule});
}

void CharacterMotor::setPosition(const Vec3& p) {
  if (!finite(p)) return;
  position_ = p;
  syncBody();
}

void CharacterMotor::setCenter(const Vec3& c) {
  if (!finite(c) || c == center_) return;
  center_ = c;
  syncShape();
}

void CharacterMotor::setHeight(float h) {
  h = std::max(positive(h, height_), 2 * radius_);
  if (h == height_) return;
  position_.y += (h - height_) * 0.5f;  // the bottom stays put
  height_ = h;
  syncShape();
  syncBody();
}

void CharacterMotor::setRadius(float r) {
  r = positive(r, radius_);
  if (r == radius_) return;
  radius_ = r;
  height_ = std::max(height_, 2 * radius_);
  syncShape();
}

void CharacterMotor::setStepOffset(float s) {
  if (std::isfinite(s)) stepOffset_ = std::max(0.0f, s);
}
void CharacterMotor::setSlopeLimit(float deg) {
  if (std::isfinite(deg)) slopeLimit_ = std::clamp(deg, 0.0f, 90.0f);
}
void CharacterMotor::setSkinWidth(float s) { skinWidth_ = positive(s, skinWidth_); }

void CharacterMotor::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  world_.setEnabled(body_, e);
  if (e) syncBody();
  // The first move after enabling again then neither steps up nor snaps down on the strength of
  // old ground.
  if (!e) wasGrounded_ = false;
}

CharacterMotor::Probe CharacterMotor::sweep(const Vec3& at, const Vec3& dir, float distance) const {
  Probe p;
  auto hit = world_.capsuleCast(capsuleCenter(at), radius_, height_, dir, distance, filter());
  if (!hit) return p;
  p.hit = true;
  p.distance = hit->distance;
  p.normal = hit->normal;
  p.point = hit->point;
  p.collider = hit->collider;
  return p;
}

// A cast that meets an edge can return a tilted normal although the face behind it is flat. The
// short ray finds that face's own normal; if it misses, the cast's normal stands.
Vec3 CharacterMotor::surfaceNormal(const Vec3& at, const Probe& p) const {
  if (walkable(p.normal) || p.normal.y <= 0) return p.normal;
  // Look straight down just beside the contact, on the side away from the capsule's axis.
  Vec3 away = horizontal(p.point - capsuleCenter(at));
  const float len = glm::length(away);
  away = len > 1e-4f ? away / len : Vec3(0);
  const Vec3 from = p.point + away * 0.02f + Vec3(0, 0.05f, 0);
  auto hit = world_.raycast(from, {0, -1, 0}, 0.1f, filter());
  return hit ? hit->normal : p.normal;
}

bool CharacterMotor::onGround(const Vec3& at, const Probe& p) const {
  // The contact must lie on the bottom cap, so a touch higher up the side never counts as ground.
  return p.point.y <= capsuleCenter(at).y - halfSegment() + 1e-3f && walkable(surfaceNormal(at, p));
}

std::uint32_t CharacterMotor::classify(const Vec3& at, const Probe& p, bool horizontalMotion) const {
  const Vec3 c = capsuleCenter(at);
  if (p.point.y >= c.y + halfSegment() - 1e-3f && p.normal.y < 0) return kCollidedAbove;
  const bool low = p.point.y <= c.y - halfSegment() + 1e-3f;
  // Sideways motion judges the raw normal, so the edge of a step counts as a side hit even when
  // its top is walkable.
  if (horizontalMotion) return low && walkable(p.normal) ? kCollidedBelow : kCollidedSides;
  return onGround(at, p) ? kCollidedBelow : kCollidedSides;
}

void CharacterMotor::record(const Probe& p, const Vec3& dir, float length) {
  hits_.push_back({p.point, p.normal, dir, length, p.collider});
}

// Pushes the capsule out of whatever it overlaps (it was placed there, or something moved into
// it, or it grew).
void CharacterMotor::recover() {
  // A move ends its skin away from what it met, so mostly nothing is near enough to overlap: a
  // distance check against the bodies around it settles that with the code the sweeps use anyway.
  if (world_.capsuleClear(capsuleCenter(position_), radius_, height_, skinWidth_ * 0.5f, filter())) return;
  for (int i = 0; i < kRecoverIterations; ++i) {
    auto pens = world_.capsulePenetrations(capsuleCenter(position_), radius_, height_, filter());
    if (pens.empty()) return;
    Vec3 push(0);
    for (const auto& p : pens) {
      const float along = glm::dot(push, p.normal);
      // Adds only the depth that the push so far doesn't cover. Two contacts with the same normal,
      // 0.1 and 0.15 deep, give 0.15 rather than 0.25.
      if (along < p.depth) push += p.normal * (p.depth - along);
    }
    if (glm::length(push) < kMinMove) return;
    // The extra half skin matches the margin of the clearance check above. Leaving one body may
    // enter another, hence the repeated rounds.
    position_ += push + glm::normalize(push) * (skinWidth_ * 0.5f);
  }
}

Vec3 CharacterMotor::slide(Vec3 at, Vec3 motion, bool horizontalPass, std::uint32_t& flags, bool rec) {
  const Vec3 intended = motion;
  for (int i = 0; i < kSlideIterations; ++i) {
    const float len = glm::length(motion);
    if (len < kMinMove) break;
    const Vec3 dir = motion / len;
    // Looks one skin beyond the motion to keep the gap at its end too: for a motion of 1 and a
    // skin of 0.01, a hit at 1.005 allows 0.995.
    const Probe p = sweep(at, dir, len + skinWidth_);
    if (!p.hit) {
      at += motion;
      break;
    }
    // A surface already closer than the skin gives zero here, not a step backwards.
    const float travel = std::max(0.0f, std::min(len, p.distance - skinWidth_));
    at += dir * travel;
    flags |= classify(at, p, horizontalPass);
    if (rec) record(p, dir, len);
    Vec3 rest = dir * (len - travel);
    Vec3 n = p.normal;
    // The rest of the fall is dropped; otherwise it would turn into sliding down the slope.
    if (!horizontalPass && dir.y < 0 && onGround(at, p)) break;  // landed on walkable ground
    if (horizontalPass && !walkable(n)) {
      // Walls and steep slopes stop sideways motion without lifting it.
      n = horizontal(n);
      const float nl = glm::length(n);
      if (nl < 1e-4f) break;
      n /= nl;
    }
    rest -= n * glm::dot(rest, n);
    // Stops once the deflected motion no longer advances the intended way, as in a corner, where
    // it could bounce between two walls.
    if (glm::dot(rest, intended) <= 0) break;
    motion = rest;
  }
  return at;
}

std::uint32_t CharacterMotor::move(const Vec3& displacement, float dt) {
  hits_.clear();
  if (!enabled_ || !finite(displacement)) {
    velocity_ = Vec3(0);
    return flags_ = kCollidedNone;
  }
  // Taken before recover(), so velocity_ includes the push out of overlaps.
  const Vec3 start = position_;
  recover();
  std::uint32_t flags = kCollidedNone;
  Vec3 at = position_;

  // 1. Horizontal, with a step up when blocked on the ground.
  const Vec3 side = horizontal(displacement);
  const float sideLen = glm::length(side);
  if (sideLen > kMinMove) {
    std::uint32_t plainFlags = kCollidedNone;
    const std::size_t hitsBefore = hits_.size();
    const Vec3 plain = slide(at, side, true, plainFlags, true);
    // Counts only the advance in the wanted direction, so sliding along a wall doesn't pass for
    // progress.
    const float plainProgress = glm::dot(horizontal(plain - at), side / sideLen);
    Vec3 chosen = plain;
    std::uint32_t chosenFlags = plainFlags;
    if (wasGrounded_ && stepOffset_ > 0 && plainProgress < sideLen - 1e-3f) {
      const Probe up = sweep(at, Vec3(0, 1, 0), stepOffset_ + skinWidth_);
      // A low ceiling shortens the rise: with a hit at 0.2 and a skin of 0.01, it is 0.19.
      const float rise = up.hit ? std::max(0.0f, up.distance - skinWidth_) : stepOffset_;
      // No room above, or no further across than without the step: the step cannot win, so
      // the sweeps that would only confirm it are skipped.
      std::uint32_t stepFlags = kCollidedNone;
      const Vec3 raised = at + Vec3(0, rise, 0);
      // This is a trial, so it records no hits and keeps its flags apart until the step is
      // accepted.
      const Vec3 across = rise > 0 ? slide(raised, side, true, stepFlags, false) : raised;
      const float stepProgress = glm::dot(horizontal(across - at), side / sideLen);
      if (rise > 0 && stepProgress > plainProgress + 1e-3f) {
        const Probe down = sweep(across, Vec3(0, -1, 0), rise + skinWidth_ * 2);
        const float feet = capsuleCenter(at).y - height_ * 0.5f;
        // Tested where the capsule would touch down. The landing must be walkable and no higher
        // above the old feet than stepOffset_; failing that, the plain slide stands.
        if (down.hit && down.point.y - feet <= stepOffset_ + 1e-3f && onGround(across - Vec3(0, down.distance, 0), down)) {
          chosen = across - Vec3(0, std::max(0.0f, down.distance - skinWidth_), 0);
          chosenFlags = stepFlags | kCollidedBelow;
          // The hits of the plain slide belong to a path not taken, so the landing replaces them.
          hits_.resize(hitsBefore);
          record(down, Vec3(0, -1, 0), rise);
        }
      }
    }
    at = chosen;
    flags |= chosenFlags;
  }

  // 2. Vertical.
  const float vertical = displacement.y;
  if (std::abs(vertical) > kMinMove) at = slide(at, Vec3(0, vertical, 0), false, flags, true);

  // 3. Keep to the ground when walking off a slope or down a step.
  if (wasGrounded_ && !(flags & kCollidedBelow) && vertical <= 0 && stepOffset_ > 0) {
    const Probe down = sweep(at, Vec3(0, -1, 0), stepOffset_ + skinWidth_);
    if (down.hit && onGround(at - Vec3(0, down.distance, 0), down)) {
      at.y -= std::max(0.0f, down.distance - skinWidth_);
      flags |= kCollidedBelow;
      record(down, Vec3(0, -1, 0), stepOffset_);
    }
  }

  position_ = at;
  syncBody();
  flags_ = flags;
  wasGrounded_ = grounded();
  // A zero, negative or non-finite frame time gives zero velocity instead of a meaningless
  // quotient.
  velocity_ = dt > 0 && std::isfinite(dt) ? (position_ - start) / dt : Vec3(0);
  return flags_;
}

}  // namespace rf
