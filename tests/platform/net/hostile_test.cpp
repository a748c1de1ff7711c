// A hostile LAN neighbour against a host: floods of what the host refuses, values no honest
// client sends. Every attack must cost the attacker its connection, not the others theirs.
#include "hostile_peer.hpp"
#include "multipeer_fixture.hpp"

using namespace rf;
using namespace rf::test;

namespace {

class HostileTest : public MultiPeerTest {
protected:
  // Host and one honest client in the waiting room.
  void hostAndClient() {
    host_ = &makePeer(1, "127.0.0.1");
    ASSERT_TRUE(manager(*host_).startHost());
    ASSERT_TRUE(pump([&] { return localPlayer(*host_) != nullptr; }));
    a_ = &join(2, "127.0.0.2");
    ASSERT_TRUE(pump([&] { return players(*a_).size() == 2; }));
  }
  // A hostile peer through the handshake and ready in the host's scene, with a player object.
  void enter(HostilePeer& h, const std::string& ip) {
    const std::size_t before = players(*host_).size();
    ASSERT_TRUE(h.connect({"127.0.0.1", port_}, ip));
    ASSERT_TRUE(pump([&] {
      h.poll();
      return !h.scene().empty();
    }));
    h.sendReady(h.scene());
    ASSERT_TRUE(pump([&] {
      h.poll();
      return players(*host_).size() == before + 1;
    }));
  }
  bool pumpWith(HostilePeer& h, const std::function<bool()>& done, std::uint64_t limitMs = 20000) {
    return pump([&] {
      h.poll();
      return done();
    }, limitMs);
  }
  // The host's copy of the player object the last peer to enter owns.
  Jugador* newest(World& w) {
    Jugador* last = nullptr;
    for (auto* p : players(w))
      if (!last || p->netId() > last->netId()) last = p;
    return last;
  }
};

TEST_F(HostileTest, AFloodOfRefusedMessagesCostsAFewLinesAndItsConnection) {
  hostAndClient();
  const std::uint32_t hostPlayer = localPlayer(*host_)->netId();
  const auto jugador = static_cast<std::uint32_t>(localPlayer(*host_)->netIndex());
  struct Flood {
    const char* name;
    std::function<void(HostilePeer&)> send;
    const char* refusal;
  };
  const std::vector<Flood> floods = {
      {"commands on another's object",
       [&](HostilePeer& h) {
         h.sendCommand(hostPlayer, jugador, 0, [](net::ByteWriter& w) {
           w.varI32(1);
           w.string("x");
         });
       },
       "dropped CmdDecir"},
      {"Ready again and again", [](HostilePeer& h) { h.sendReady("salaEspera"); }, "ignored a second Ready"},
      {"transforms of another's object", [&](HostilePeer& h) { h.sendTransform(hostPlayer, Vec3(1, 2, 3)); },
       "ignored a transform"},
  };
  int ip = 10;
  for (const Flood& f : floods) {
    SCOPED_TRACE(f.name);
    HostilePeer h;
    enter(h, "127.0.0." + std::to_string(ip++));
    const std::size_t linesBefore = sink_->lines.size();
    const std::size_t refusalsBefore = logged(f.refusal).size();
    const std::size_t summariesBefore = logged("more refused (").size();
    int sent = 0;
    // The count of what was held back is said once the host has let the connection go.
    EXPECT_TRUE(pumpWith(h, [&] {
      for (int i = 0; i < 500 && !h.closed(); ++i, ++sent) f.send(h);
      return h.closed() && logged("more refused (").size() == summariesBefore + 1;
    }, 5000)) << sent << " sent";
    EXPECT_EQ(logged(f.refusal).size() - refusalsBefore, 1u);
    EXPECT_LT(sink_->lines.size() - linesBefore, 12u);
    EXPECT_FALSE(logged("refused messages in a second").empty());
    // The honest client plays on.
    settle(30);
    EXPECT_TRUE(net(*a_).isConnectedClient());
    EXPECT_EQ(players(*host_).size(), 2u);
  }
}

TEST_F(HostileTest, APositionFarOutsideAnyMapIsNeitherTakenNorRelayed) {
  hostAndClient();
  HostilePeer h;
  enter(h, "127.0.0.10");
  Jugador* mine = newest(*host_);
  ASSERT_TRUE(pump([&] { return byNetId(*a_, mine->netId()) != nullptr; }));
  for (const Vec3& far : {Vec3(2'000'000, 0, 0), Vec3(0, -50'000, 0), Vec3(0, 0, 10'500)}) h.sendTransform(mine->netId(), far);
  h.sendTransform(mine->netId(), Vec3(5, 1, 5));
  ASSERT_TRUE(pumpWith(h, [&] {
    return math::distance(mine->transform().position(), Vec3(5, 1, 5)) < 0.1f &&
           math::distance(byNetId(*a_, mine->netId())->transform().position(), Vec3(5, 1, 5)) < 0.1f;
  }));
  for (World* w : {host_, a_}) EXPECT_LT(math::distance(byNetId(*w, mine->netId())->transform().position(), Vec3(5, 1, 5)), 0.1f);
  EXPECT_EQ(logged("far outside any map").size(), 1u);
  EXPECT_FALSE(h.closed());
}

}  // namespace
