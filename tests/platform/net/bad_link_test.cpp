// Joins over a bad link: under the fault simulator's loss and delay every start of a host and
// two clients must reach the map, five times over.
#include "multipeer_fixture.hpp"

using namespace rf;
using namespace rf::test;

namespace {

// Drives a host and two clients through joining and a scene change while the simulated link loses,
// delays and jitters their traffic. Each Link becomes the fault settings of all three peers, set
// before a peer starts its network role; one run makes five starts and counts those where every
// peer ends up with the networked object named torreta. A separate test sets no faults and freezes
// the host during a join to force a retry. Peers, port and log live in the shared fixture, so
// every start has to renew them.
struct Link {
  const char* name;
  float loss, delay, jitter;
};

class BadLinkTest : public MultiPeerTest, public ::testing::WithParamInterface<Link> {
protected:
  World& faulty(World& w) {
    net::FaultSettings f;
    f.lossPercent = GetParam().loss;
    f.delayMs = GetParam().delay;
    f.jitterMs = GetParam().jitter;
    // Gives each peer and each start its own repeatable run of faults: a peer() of 2 in round 3
    // gets 2 * 7919 + 3 = 15841. With one common seed the peers would draw the same losses.
    f.seed = static_cast<std::uint64_t>(w.peer()) * 7919 + round_;
    net(w).setFaults(f);
    return w;
  }
  World& faultyJoin(int peer, const std::string& ip) {
    World& w = faulty(makePeer(peer, ip));
    EXPECT_TRUE(manager(w).startClient());
    return w;
  }
  std::uint64_t round_ = 0;
};

TEST_P(BadLinkTest, EveryStartOfThreePeersReachesTheMap) {
  int reached = 0;
  // The counter is the member round_, not a local, because faulty() reads it for the seed.
  for (round_ = 0; round_ < 5; ++round_) {
    SCOPED_TRACE("start " + std::to_string(round_));
    worlds_.clear();
    sink_->lines.clear();
    port_ = net::test::freeUdpPort();
    // The port is part of the scene text, so this has to follow the choice of a new port and
    // precede the peers made next.
    write("scenes/menu.json", R"({"objects": [{"name": "AdministradorRed", "components": [
        {"type": "Administrador", "networkAddress": "127.0.0.1", "networkPort": )" + std::to_string(port_) +
                                  R"(, "playerPrefab": "player", "maxConnections": 4}]}]})");
    host_ = &faulty(makePeer(1, "127.0.0.1"));
    ASSERT_TRUE(manager(*host_).startHost());
    a_ = &faultyJoin(2, "127.0.0.2");
    b_ = &faultyJoin(3, "127.0.0.3");
    const bool joined = pump([&] { return players(*host_).size() == 3 && players(*a_).size() == 3 && players(*b_).size() == 3; }, 40000);
    bool inMap = false;
    if (joined) {
      manager(*host_).serverChangeScene("mapa");
      inMap = pump([&] {
        for (World* w : {host_, a_, b_}) {
          GameObject* t = w->find("torreta");
          // An object with netId 0 exists only locally, so it does not count as having arrived.
          if (!t || t->getComponent<NetworkIdentity>()->netId() == 0) return false;
        }
        return true;
      }, 40000);
    }
    EXPECT_TRUE(inMap) << (joined ? "joined, not in the map" : "not joined");
    reached += inMap;
    if (!inMap)
      for (auto& l : sink_->lines)
        if (l.find("Lost") != std::string::npos || l.find("Closed") != std::string::npos ||
            l.find("disconnected") != std::string::npos || l.find("again") != std::string::npos)
          std::printf("%s\n", l.c_str());
  }
  std::printf("%s: %d of 5 starts reached the map\n", GetParam().name, reached);
}

// A join lost after connecting is tried again, with a line saying so, and the game never
// hears of the failed try.
TEST_F(MultiPeerTest, AJoinLostOnItsWayIsTriedAgain) {
  host_ = &makePeer(1, "127.0.0.1");
  ASSERT_TRUE(manager(*host_).startHost());
  ASSERT_TRUE(pump([&] { return localPlayer(*host_) != nullptr; }));
  a_ = &join(2, "127.0.0.2");
  ASSERT_TRUE(pump([&] { return !logged("connected to the server").empty(); }));
  // Freezing the host after the client logs its connection makes this try end in the Timeout
  // awaited next; unfreezing it lets the retry finish.
  frozen_ = {host_};
  ASSERT_TRUE(pump([&] { return !logged("failed (Timeout); trying again (1 of 3)").empty(); }));
  frozen_.clear();
  ASSERT_TRUE(pump([&] { return localPlayer(*a_) != nullptr && players(*host_).size() == 2; }));
  EXPECT_FALSE(journal(*a_).has("OnClientDisconnect"));
  EXPECT_EQ(net(*a_).mode(), NetworkSystem::Mode::Client);
}

INSTANTIATE_TEST_SUITE_P(Links, BadLinkTest,
                         ::testing::Values(Link{"loss20_delay100_jitter50", 20, 100, 50},
                                           Link{"loss40_delay100", 40, 100, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
