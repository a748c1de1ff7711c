// The match port rule, for host and client alike, and the addresses it refuses.
#include "match/puertoPartida.hpp"

#include <gtest/gtest.h>

namespace rf {
namespace {

TEST(PuertoPartida, LastOctetPlus7777) {
  struct Caso {
    const char* ip;
    int puerto;
  };
  // The port is 7777 plus the last octet, so valid results run from 7777 to 8032. The octet 007
  // counts as decimal 7 and gives 7784.
  for (const Caso& c : {Caso{"192.168.1.37", 7814}, Caso{"127.0.0.37", 7814}, Caso{"10.0.0.0", 7777},
                        Caso{"10.0.0.255", 8032}, Caso{"127.0.0.1", 7778}, Caso{"172.16.4.007", 7784}}) {
    SCOPED_TRACE(c.ip);
    EXPECT_EQ(PuertoPartida(c.ip), c.puerto);
    EXPECT_EQ(UltimaCifraIP(c.ip), c.puerto - 7777);
  }
}

TEST(PuertoPartida, AnythingButADottedIPv4AddressHasNoPort) {
  // Octets over 255, signs, hexadecimal, spaces, a port suffix and a wrong number of parts are all
  // refused, with an empty optional instead of a port.
  for (const char* ip : {"", "abc", "1.2.3", "1.2.3.4.5", "1.2.3.256", "1.2.3.-1", "1..3.4", " 1.2.3.4",
                         "1.2.3.4 ", "1.2.3.4:80", "1.2.3.0x1", "::ffff:1.2.3.4", "1.2.3.1000"}) {
    SCOPED_TRACE(ip);
    EXPECT_FALSE(EsIPv4(ip));
    EXPECT_EQ(PuertoPartida(ip), std::nullopt);
  }
  EXPECT_EQ(UltimaCifraIP("1.2.3.x"), std::nullopt);
}

}  // namespace
}  // namespace rf
