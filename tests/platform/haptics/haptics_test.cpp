// Haptics: pulses are counted per world and reach the device when there is one.
#include <gtest/gtest.h>

#include "platform/haptics/haptics.hpp"
#include "platform/service_test_world.hpp"

namespace rf {
namespace {

using testing_support::TestWorld;

TEST(Haptics, CountsHeavyImpactsPerWorldAndPassesThemOn) {
  TestWorld host, client;
  Haptics& h = host.world.service<Haptics>();
  h.heavyImpact();  // no device: ignored, still counted
  std::vector<Haptics::Pulse> played;
  h.setDevice([&](Haptics::Pulse p) { played.push_back(p); });
  h.heavyImpact();
  EXPECT_EQ(h.heavyImpactCount(), 2);
  EXPECT_EQ(played, std::vector<Haptics::Pulse>{Haptics::Pulse::HeavyImpact});
  EXPECT_EQ(client.world.service<Haptics>().heavyImpactCount(), 0);
}

}  // namespace
}  // namespace rf
