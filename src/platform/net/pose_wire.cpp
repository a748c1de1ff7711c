// Pose entries of the Transform message; see pose_wire.hpp.
#include "platform/net/pose_wire.hpp"

#include <cmath>
#include <numbers>

namespace rf::net {

namespace {

constexpr std::uint8_t kRotationParts = kPoseYaw | kPoseRotation;
constexpr float kYawSteps = 65536.0f;

// The yaw of a rotation about the vertical only, or false when it tilts at all.
bool pureYaw(const Quat& q, float& yaw) {
  if (std::abs(q.x) > 1e-6f || std::abs(q.z) > 1e-6f) return false;
  yaw = 2 * std::atan2(q.y, q.w);
  return std::isfinite(yaw);
}

}  // namespace

void writePose(ByteWriter& w, const PoseEntry& e) {
  std::uint8_t parts = e.parts & kPosePosition;
  float yaw = 0;
  if (e.parts & kRotationParts) parts |= pureYaw(e.rotation, yaw) ? kPoseYaw : kPoseRotation;
  w.varU32(e.netId);
  w.u8(parts);
  if (parts & kPosePosition) w.vec3Quantised(e.position);
  if (parts & kPoseYaw) {
    const float turns = yaw / (2 * std::numbers::pi_v<float>);
    const float unit = turns - std::floor(turns);  // 0..1
    w.u16(static_cast<std::uint16_t>(static_cast<std::uint32_t>(std::lround(unit * kYawSteps)) & 0xffff));
  }
  if (parts & kPoseRotation) w.quat(e.rotation);
}

bool readPose(ByteReader& r, PoseEntry& e) {
  e.netId = r.varU32();
  e.parts = r.u8();
  if (!r.ok() || e.parts == 0 || (e.parts & ~(kPosePosition | kRotationParts)) != 0 ||
      (e.parts & kRotationParts) == kRotationParts)
    return false;
  if (e.parts & kPosePosition) e.position = r.vec3Quantised();
  if (e.parts & kPoseYaw) {
    const float yaw = static_cast<float>(r.u16()) / kYawSteps * 2 * std::numbers::pi_v<float>;
    e.rotation = Quat(std::cos(yaw / 2), 0, std::sin(yaw / 2), 0);
  }
  if (e.parts & kPoseRotation) e.rotation = r.quat();
  return r.ok();
}

}  // namespace rf::net
