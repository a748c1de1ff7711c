// Pose replication; see network_transform.hpp.
#include "platform/net/network_transform.hpp"

#include "platform/core/world.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"
#include "platform/net/pose_wire.hpp"

#include <glm/gtc/quaternion.hpp>

namespace rf {

namespace {
// A move below the wire's millimetre grid, or a turn below about a hundredth of a degree,
// isn't worth a packet.
bool samePosition(const Vec3& a, const Vec3& b) { return glm::all(glm::lessThan(glm::abs(a - b), Vec3(0.0005f))); }
// Compared by component (q and -q are one rotation): a threshold on their dot product would sit
// closer to 1 than a float can tell.
bool sameRotation(const Quat& qa, const Quat& qb) {
  const glm::vec4 a(qa.x, qa.y, qa.z, qa.w), b(qb.x, qb.y, qb.z, qb.w);
  return glm::all(glm::lessThan(glm::abs(a - b), glm::vec4(1e-4f))) ||
         glm::all(glm::lessThan(glm::abs(a + b), glm::vec4(1e-4f)));
}
// Sends fall on the system's send ticks, which land on frames: one that comes a little early
// after a late one must not skip a whole interval.
constexpr double kTickSlack = NetworkSystem::kSendInterval / 2;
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

bool NetworkTransform::relaysHere() const {
  NetworkIdentity* id = identity();
  return id && id->isServer() && clientAuthority && id->ownerConnection() != NetworkIdentity::kNoOwner &&
         !id->isOwned();
}

bool NetworkTransform::SentPart::due(bool changed, double now) {
  if (changed) {
    changedAt = now;
    resent = false;
    return true;
  }
  if (resent || now - changedAt < kSettleResend) return false;
  resent = true;
  return true;
}

bool NetworkTransform::wantsToSend(double now, Vec3& position, Quat& rotation, std::uint8_t& parts) {
  parts = 0;
  const bool own = authorityHere();
  if ((!own && !relaysHere()) || sendRate <= 0 || now + kTickSlack < nextSendAt_) return false;
  if (own) {
    position = transform().position();
    rotation = transform().rotation();
  } else {
    // Only what the owner sent: a pose this server made up (its own copy before any update)
    // would be passed on as the owner's.
    if (!relayFresh_ && sentParts_[0].resent && sentParts_[1].resent) return false;
    relayFresh_ = false;
    latestPose(position, rotation);
  }
  const bool positionDue = sentParts_[0].due(!sentOnce_ || !samePosition(position, sentPosition_), now);
  const bool rotationDue = sentParts_[1].due(!sentOnce_ || !sameRotation(rotation, sentRotation_), now);
  if (positionDue) parts |= net::kPosePosition, sentPosition_ = position;
  if (rotationDue) parts |= net::kPoseRotation, sentRotation_ = rotation;
  if (parts == 0) return false;
  sentOnce_ = true;
  nextSendAt_ = now + 1.0 / sendRate;
  return true;
}

void NetworkTransform::latestPose(Vec3& position, Quat& rotation) const {
  if (snapshots_.empty()) {
    position = transform().position();
    rotation = transform().rotation();
    return;
  }
  position = snapshots_.back().position;
  rotation = snapshots_.back().rotation;
}

void NetworkTransform::received(const Vec3& position, const Quat& rotation, double now) {
  if (authorityHere()) return;
  if (!snapshots_.empty() && glm::distance(snapshots_.back().position, position) > kTeleportDistance)
    snapshots_.clear();
  snapshots_.push_back({now, position, rotation});
  relayFresh_ = true;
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
