// Pose entries of the Transform message: what each form keeps, and what a reader refuses.
#include "platform/net/pose_wire.hpp"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <vector>

using namespace rf;
using namespace rf::net;

namespace {

// Sends pose entries through writePose and readPose and checks what comes back, then hands
// readPose byte lists that it has to refuse. The writer may pick another form than the one asked
// for, so the first test keeps the parts requested and the parts expected on the wire apart.
TEST(PoseWire, EachFormKeepsWhatItCarries) {
  const Quat yaw = glm::angleAxis(glm::radians(-123.4f), Vec3(0, 1, 0));
  const Quat tilted = glm::angleAxis(glm::radians(30.0f), glm::normalize(Vec3(1, 1, 0)));
  struct Case {
    const char* name;
    std::uint8_t parts;
    Quat rotation;
    std::uint8_t wireParts;  // what goes on the wire
    // Net id and parts mask take one byte each here; a position adds 8, a yaw 2 and a full
    // rotation 6, so "both" comes to 12.
    std::size_t bytes;       // net id 7, parts, then the parts
  };
  const std::vector<Case> cases = {
      {"position only", kPosePosition, yaw, kPosePosition, 2 + 8},
      {"a turn about the vertical is a yaw", kPoseRotation, yaw, kPoseYaw, 2 + 2},
      {"any other turn is a full rotation", kPoseRotation, tilted, kPoseRotation, 2 + 6},
      {"both", kPosePosition | kPoseYaw, yaw, kPosePosition | kPoseYaw, 2 + 8 + 2},
      {"no turn at all is a yaw of zero", kPoseRotation, Quat(1, 0, 0, 0), kPoseYaw, 2 + 2},
  };
  const Vec3 position(512.25f, -3.5f, -40.001f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteWriter w;
    writePose(w, {7, c.parts, position, c.rotation});
    EXPECT_EQ(w.size(), c.bytes);
    ByteReader r(w.data());
    PoseEntry e;
    ASSERT_TRUE(readPose(r, e));
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(e.netId, 7u);
    EXPECT_EQ(e.parts, c.wireParts);
    if (e.parts & kPosePosition) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(e.position[i], position[i], 0.0006f);
    }
    if (e.parts & (kPoseYaw | kPoseRotation)) {
      // q and -q are the same turn, hence the absolute value; a dot of 0.99999 allows about half a
      // degree of error.
      EXPECT_GT(std::abs(glm::dot(e.rotation, c.rotation)), 0.99999f);
    }
  }
}

TEST(PoseWire, AReaderRefusesPartsItDoesNotKnowOrAShortEntry) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // The case with both rotation forms carries eight payload bytes, enough for either or both, so
  // its refusal can't come from running out of data.
  const std::vector<Case> cases = {
      {"nothing in it", {1, 0}},
      {"an unknown part", {1, 8, 0, 0}},
      {"both rotation forms", {1, kPoseYaw | kPoseRotation, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a yaw cut short", {1, kPoseYaw, 0}},
      {"a position cut short", {1, kPosePosition, 2, 2}},
      {"no parts byte", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteReader r(c.bytes);
    PoseEntry e;
    EXPECT_FALSE(readPose(r, e));
  }
}

}  // namespace
