// How poses travel: a Transform message holds the poses of several objects, each with only the
// parts that are due (position, rotation), so one datagram per send tick carries them all.
#pragma once

#include "platform/net/byte_stream.hpp"

#include <cstdint>

namespace rf::net {

// What one entry carries: at most one of the two rotation forms.
enum PosePart : std::uint8_t {
  kPosePosition = 1,  // three millimetre varints
  kPoseYaw = 2,       // a turn about the vertical only, as 16 bits of angle
  kPoseRotation = 4,  // any rotation, smallest-three
};

struct PoseEntry {
  std::uint32_t netId = 0;
  std::uint8_t parts = 0;  // PosePart bits; kPoseYaw is chosen by the writer when it fits
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
};

// Appends one entry: net id, the parts, then each part present. `parts` names position and/or
// rotation (either rotation bit); a rotation about the vertical only goes as a yaw.
void writePose(ByteWriter& w, const PoseEntry& e);
// Reads one entry; false (reader failed or unknown parts) when it is malformed.
bool readPose(ByteReader& r, PoseEntry& e);

}  // namespace rf::net
