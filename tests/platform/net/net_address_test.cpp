// IPv4 text validation and the device-address look-up.
#include "platform/net/net_address.hpp"

#include <gtest/gtest.h>

using namespace rf::net;

TEST(NetAddress, AcceptsOnlyDottedQuads) {
  for (const char* good : {"127.0.0.1", "10.77.0.2", "0.0.0.0", "255.255.255.255", "192.168.1.37"})
    EXPECT_TRUE(isValidIpv4(good)) << good;
  for (const char* bad : {"", "localhost", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4 ", " 1.2.3.4",
                          "::ffff:10.0.0.7", "1.2.3.-4", "a.b.c.d", "1.2.3.4:7777"})
    EXPECT_FALSE(isValidIpv4(bad)) << bad;
}

TEST(NetAddress, DeviceAddressIsAnIpv4AndTheOverrideWins) {
  const std::string found = deviceIpv4();
  EXPECT_TRUE(isValidIpv4(found)) << found;
  // The host-name look-up's 127.0.1.1 is never what the interface scan gives.
  EXPECT_NE(found, "127.0.1.1");
  EXPECT_EQ(deviceIpv4("127.0.0.9"), "127.0.0.9");
  EXPECT_EQ(deviceIpv4("not an address"), found);
}

TEST(NetAddress, BroadcastAddressFollowsTheInterface) {
  EXPECT_EQ(broadcastAddressFor("127.0.0.1"), "127.255.255.255");
  EXPECT_EQ(broadcastAddressFor("127.0.0.5"), "127.255.255.255");
  EXPECT_FALSE(broadcastAddressFor("203.0.113.77"));  // held by no interface here
  EXPECT_FALSE(broadcastAddressFor("nonsense"));
}
