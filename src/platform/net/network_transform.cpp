// Pose replication; see network_transform.hpp.
#include "platform/net/network_transform.hpp"

#include "platform/core/world.hpp"
#include "platform/net/network_identity.hpp"

#include <glm/gtc/quaternion.hpp>

namespace rf {

namespace {
// A move below the wire's millimetre grid, or a turn below about a hundredth of a degree,
// isn't worth a packet.
bool samePose(const Vec3& a, const Vec3& b, const Quat& qa, const Quat& qb) {
  return glm::all(glm::lessThan(glm::abs(a - b), Vec3(0.0005f))) &&
         std::abs(glm::dot(qa, qb)) > 0.99999999f;
}
// Resent once, this long after the object stopped, in case its last update was lost.
constexpr double kSettleResend = 0.5;
// Farther than anything moves between two updates: a respawn or a portal, shown as a jump.
constexpr float kTeleportDistance = 5.0f;
}  // namespace

bool NetworkTransform::authorityHere() const {
  NetworkIdentity* id = identity();
  if (!id || id->netId() == 0) return false;
  // Handed over after its spawn (a boarded vehicle): the new owner hears only that it owns it.
  if (clientAuthority && id->isOwned()) return true;
  const bool clientOwned = id->ownerConnection() != NetworkIdentity::kNoOwner && clientAuthority;
  if (clientOwned) return id->isOwned();
  return id->isServer();
}

bool NetworkTransform::wantsToSend(double now, Vec3& position, Quat& rotation) {
  if (!authorityHere() || sendRate <= 0 || now < nextSendAt_) return false;
  position = transform().position();
  rotation = transform().rotation();
  const bool changed = !sentOnce_ || !samePose(position, sentPosition_, rotation, sentRotation_);
  if (changed) {
    lastChangeAt_ = now;
    resent_ = false;
  } else if (resent_ || now - lastChangeAt_ < kSettleResend) {
    return false;
  } else {
    resent_ = true;
  }
  sentOnce_ = true;
  sentPosition_ = position;
  sentRotation_ = rotation;
  nextSendAt_ = now + 1.0 / sendRate;
  return true;
}

void NetworkTransform::received(const Vec3& position, const Quat& rotation, double now) {
  if (authorityHere()) return;
  if (!snapshots_.empty() && glm::distance(snapshots_.back().position, position) > kTeleportDistance)
    snapshots_.clear();
  snapshots_.push_back({now, position, rotation});
}

void NetworkTransform::snapTo(const Vec3& position, const Quat& rotation) {
  snapshots_.clear();
  transform().setPositionAndRotation(position, rotation);
  sentPosition_ = position;
  sentRotation_ = rotation;
}

void NetworkTransform::Update() {
  if (snapshots_.empty() || authorityHere()) return;
  const double renderAt = world().time().unscaledTime - interpolationDelay;
  while (snapshots_.size() >= 2 && snapshots_[1].time <= renderAt) snapshots_.pop_front();
  const Snapshot& a = snapshots_.front();
  if (snapshots_.size() == 1) {
    if (renderAt >= a.time) transform().setPositionAndRotation(a.position, a.rotation);
    return;
  }
  const Snapshot& b = snapshots_[1];
  const double span = b.time - a.time;
  float t = span > 0 ? static_cast<float>((renderAt - a.time) / span) : 1.0f;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  transform().setPositionAndRotation(glm::mix(a.position, b.position, t),
                                     glm::slerp(a.rotation, b.rotation, t));
}

}  // namespace rf
