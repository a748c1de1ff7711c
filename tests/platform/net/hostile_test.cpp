// A hostile LAN neighbour against a host: floods of what the host refuses, values no honest
// client sends. Every attack must cost the attacker its connection, not the others theirs.
#include "hostile_peer.hpp"
#include "multipeer_fixture.hpp"
#include "platform/net/timeouts.hpp"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace rf;
using namespace rf::test;

namespace {

// Puts a host under attack and checks that honest players can stay or still get in. HostilePeer
// speaks the full protocol, HalfOpen stops in the middle of ENet's handshake, Mute stops right
// after it, and JunkSender throws raw datagrams from its own thread. HostilePeer and Mute have no
// thread, so the tests poll them from inside the pump's callback, and one no longer polled falls
// silent. Outcomes are read from log lines, player counts and connection state.
class HostileTest : public MultiPeerTest {
protected:
  // Host and one honest client in the waiting room.
  void hostAndClient() {
    host_ = &makePeer(1, "127.0.0.1");
    ASSERT_TRUE(manager(*host_).startHost());
    ASSERT_TRUE(pump([&] { return localPlayer(*host_) != nullptr; }));
    a_ = &join(2, "127.0.0.2");
    // Two players are the host's own and this client's.
    ASSERT_TRUE(pump([&] { return players(*a_).size() == 2; }));
  }
  // A hostile peer through the handshake and ready in the host's scene, with a player object.
  void enter(HostilePeer& h, const std::string& ip) {
    // A new player object on the host is the sign that Ready was accepted, so the count is taken
    // before connecting. A failed ASSERT below returns from enter() only, not from the test that
    // called it.
    const std::size_t before = players(*host_).size();
    ASSERT_TRUE(h.connect({"127.0.0.1", port_}, ip));
    ASSERT_TRUE(pump([&] {
      h.poll();
      return !h.scene().empty();
    }));
    // Ready has to name the scene the host announced, which is why the wait above comes first.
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
    // The highest netId stands for the latest arrival, which holds as long as ids rise with each
    // spawn. With no players the result is null.
    Jugador* last = nullptr;
    for (auto* p : players(w))
      if (!last || p->netId() > last->netId()) last = p;
    return last;
  }
};

TEST_F(HostileTest, AFloodOfRefusedMessagesCostsAFewLinesAndItsConnection) {
  hostAndClient();
  const std::uint32_t hostPlayer = localPlayer(*host_)->netId();
  // Taken from a real player, so the flooded command addresses an existing component and only its
  // ownership is wrong.
  const auto jugador = static_cast<std::uint32_t>(localPlayer(*host_)->netIndex());
  // refusal is the piece of log text that is counted before and after the flood made by send.
  struct Flood {
    const char* name;
    std::function<void(HostilePeer&)> send;
    const char* refusal;
  };
  const std::vector<Flood> floods = {
      {"commands on another's object",
       [&](HostilePeer& h) {
         // The arguments are well formed, so the refusal comes from ownership and not from
         // decoding.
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
    // The log keeps growing over the three floods, so each one is judged by the difference from
    // these counts.
    const std::size_t linesBefore = sink_->lines.size();
    const std::size_t refusalsBefore = logged(f.refusal).size();
    const std::size_t summariesBefore = logged("more refused (").size();
    int sent = 0;
    // The count of what was held back is said once the host has let the connection go.
    EXPECT_TRUE(pumpWith(h, [&] {
      // Up to 500 messages go out per pump step, and the loop stops as soon as the host has closed
      // the connection.
      for (int i = 0; i < 500 && !h.closed(); ++i, ++sent) f.send(h);
      return h.closed() && logged("more refused (").size() == summariesBefore + 1;
    }, 5000)) << sent << " sent";
    // However many messages were sent, the particular refusal is logged once; the rest appear only
    // as a number in the summary line.
    EXPECT_EQ(logged(f.refusal).size() - refusalsBefore, 1u);
    EXPECT_LT(sink_->lines.size() - linesBefore, 12u);
    EXPECT_FALSE(logged("refused messages in a second").empty());
    // The honest client plays on.
    settle(30);
    EXPECT_TRUE(net(*a_).isConnectedClient());
    // Back to two: the attacker's player went with its connection.
    EXPECT_EQ(players(*host_).size(), 2u);
  }
}

TEST_F(HostileTest, APositionFarOutsideAnyMapIsNeitherTakenNorRelayed) {
  hostAndClient();
  HostilePeer h;
  enter(h, "127.0.0.10");
  Jugador* mine = newest(*host_);
  // The honest client must know the attacker's object first, because the checks below use
  // byNetId() without testing for null.
  ASSERT_TRUE(pump([&] { return byNetId(*a_, mine->netId()) != nullptr; }));
  // One position for each axis, the nearest 10,500 units out.
  for (const Vec3& far : {Vec3(2'000'000, 0, 0), Vec3(0, -50'000, 0), Vec3(0, 0, 10'500)}) h.sendTransform(mine->netId(), far);
  // A legal position sent last shows that the host still listens to this peer, and gives the wait
  // below something to end on.
  h.sendTransform(mine->netId(), Vec3(5, 1, 5));
  ASSERT_TRUE(pumpWith(h, [&] {
    return math::distance(mine->transform().position(), Vec3(5, 1, 5)) < 0.1f &&
           math::distance(byNetId(*a_, mine->netId())->transform().position(), Vec3(5, 1, 5)) < 0.1f;
  }));
  for (World* w : {host_, a_}) EXPECT_LT(math::distance(byNetId(*w, mine->netId())->transform().position(), Vec3(5, 1, 5)), 0.1f);
  // Three positions were refused, yet there is a single line.
  EXPECT_EQ(logged("far outside any map").size(), 1u);
  EXPECT_FALSE(h.closed());
}

TEST_F(HostileTest, ConnectionsThatNeverReportReadyLoseTheirSlots) {
  host_ = &makePeer(1, "127.0.0.1");
  ASSERT_TRUE(manager(*host_).startHost());
  ASSERT_TRUE(pump([&] { return localPlayer(*host_) != nullptr; }));
  net(*host_).setReadyLimitMs(1500);
  // Enough to fill every slot the host has for players.
  std::vector<std::unique_ptr<HostilePeer>> squatters;
  for (int i = 0; i < 4; ++i) {
    squatters.push_back(std::make_unique<HostilePeer>());
    ASSERT_TRUE(squatters.back()->connect({"127.0.0.1", port_}, "127.0.0." + std::to_string(20 + i)));
  }
  auto pollAll = [&] {
    for (auto& h : squatters) h->poll();
  };
  ASSERT_TRUE(pump([&] {
    pollAll();
    // Closed ones count too, since the limit of 1500 ms may strike the first before the last is
    // ready.
    return std::all_of(squatters.begin(), squatters.end(), [](auto& h) { return h->ready() || h->closed(); });
  }));
  ASSERT_TRUE(pump([&] {
    // Polling goes on so that the squatters keep answering: they must be dropped for never
    // reporting ready, not for silence, and they need it to learn that they were closed.
    pollAll();
    return std::all_of(squatters.begin(), squatters.end(), [](auto& h) { return h->closed(); });
  }, 5000));
  for (auto& h : squatters) EXPECT_EQ(h->error(), net::NetError::Refused);
  // The line gives whole seconds: 1500 ms appears as 1.
  EXPECT_EQ(logged("not ready in 'salaEspera' within 1 s").size(), 4u);
  // A real join shows that the slots are free again.
  a_ = &join(2, "127.0.0.2");
  ASSERT_TRUE(pump([&] { return players(*a_).size() == 2; }));
}

TEST_F(HostileTest, ASilentConnectionGetsNoLoadingGraceBeforeItsFirstReady) {
  host_ = &makePeer(1, "127.0.0.1");
  ASSERT_TRUE(manager(*host_).startHost());
  ASSERT_TRUE(pump([&] { return localPlayer(*host_) != nullptr; }));
  HostilePeer h;
  ASSERT_TRUE(h.connect({"127.0.0.1", port_}, "127.0.0.30"));
  ASSERT_TRUE(pump([&] {
    h.poll();
    return h.ready();
  }));
  // It stops answering at all: the usual silence limit applies, not a load's.
  const std::uint64_t since = net::test::steadyNowMs();
  // h is no longer polled, so its ENet host answers nothing from here on.
  ASSERT_TRUE(pump([&] { return !logged("Lost connection").empty(); }, 8000));
  // Half the loading grace is the bound, so a host that granted the grace would fail here.
  EXPECT_LT(net::test::steadyNowMs() - since, net::kLoadGraceMs / 2);
  EXPECT_EQ(net(*host_).connections().size(), 1u);
}

// A connection request whose sender never answers the host's reply: its own ENet host, never
// serviced again after the request went out.
class HalfOpen {
public:
  HalfOpen(const std::string& fromIp, std::uint16_t port) {
    ENetAddress bind{};
    enet_address_set_host_ip(&bind, fromIp.c_str());
    host_ = enet_host_create(&bind, 1, 2, 0, 0);
    if (!host_) return;
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = port;
    // This only queues the request; the flush below puts it on the wire, which matters because the
    // host is never serviced.
    enet_host_connect(host_, &to, 2, 0);
    enet_host_flush(host_);
  }
  ~HalfOpen() {
    if (host_) enet_host_destroy(host_);
  }
  // A copy would destroy the same ENet host twice.
  HalfOpen(const HalfOpen&) = delete;
  HalfOpen& operator=(const HalfOpen&) = delete;

private:
  ENetHost* host_ = nullptr;
};

// A connection that finishes ENet's handshake but never says hello, and comes back when closed.
class Mute : net::TransportHandler {
public:
  Mute(std::string ip, std::uint16_t port) : ip_(std::move(ip)), port_(port) { open(); }
  void poll() {
    transport_->poll(*this);
    transport_->flush();
    // Reopening waits until poll() and flush() have returned. Done in onDisconnected it would
    // replace transport_ while its own poll() is still running.
    if (closed_) open();
  }

private:
  void open() {
    closed_ = false;
    transport_ = std::make_unique<net::EnetTransport>();
    std::string error;
    // A failed connect counts as closed, so the next poll() tries again.
    if (!transport_->connect({"127.0.0.1", port_}, {ip_, 0}, error)) closed_ = true;
  }
  // Left empty on purpose: a proper client would start its hello once connected.
  void onConnected(net::ConnectionId) override {}
  void onDisconnected(net::ConnectionId, net::DisconnectReason, std::uint32_t) override { closed_ = true; }
  void onReceived(net::ConnectionId, net::Channel, std::span<const std::uint8_t>) override {}
  std::unique_ptr<net::EnetTransport> transport_;
  std::string ip_;
  std::uint16_t port_;
  bool closed_ = false;
};

TEST_F(HostileTest, HalfOpenConnectionsLeaveRoomForARealJoin) {
  struct Attack {
    const char* name;
    std::function<std::string(int)> from;  // the sender of the i-th connection
  };
  const std::vector<Attack> attacks = {
      {"one address", [](int) { return std::string("127.0.0.40"); }},
      {"an address each", [](int i) { return "127.0.0." + std::to_string(100 + i % 60); }},
  };
  for (const Attack& attack : attacks) {
    SCOPED_TRACE(attack.name);
    // Each attack meets a fresh host, without the requests left from the one before.
    worlds_.clear();
    host_ = &makePeer(1, "127.0.0.1");
    ASSERT_TRUE(manager(*host_).startHost());
    ASSERT_TRUE(pump([&] { return localPlayer(*host_) != nullptr; }));
    // Twelve requests every 2 s, then a real player tries to join while they go on.
    std::vector<std::unique_ptr<HalfOpen>> requests;
    int sent = 0;
    // Zero makes the first burst go out at once.
    std::uint64_t nextBurst = 0;
    auto attackOn = [&] {
      if (net::test::steadyNowMs() < nextBurst) return;
      nextBurst = net::test::steadyNowMs() + 2000;
      // The objects are kept so that their sockets stay open during the attack. sent runs on
      // across bursts, so the second burst begins with sender 12.
      for (int i = 0; i < 12; ++i, ++sent) requests.push_back(std::make_unique<HalfOpen>(attack.from(sent), port_));
    };
    const std::uint64_t start = net::test::steadyNowMs();
    // This pump ends by the clock, not on a result. 4.5 s has room for bursts at about 0, 2 and 4
    // s, so some 36 requests are out before the real player joins.
    pump([&] {
      attackOn();
      return net::test::steadyNowMs() > start + 4500;
    });
    a_ = &join(2, "127.0.0.2");
    EXPECT_TRUE(pump([&] {
      attackOn();
      return players(*a_).size() == 2;
    }, 10000));
  }
}

TEST_F(HostileTest, ConnectionsThatNeverSayHelloLeaveRoomForARealJoin) {
  host_ = &makePeer(1, "127.0.0.1");
  ASSERT_TRUE(manager(*host_).startHost());
  ASSERT_TRUE(pump([&] { return localPlayer(*host_) != nullptr; }));
  std::vector<std::unique_ptr<Mute>> mutes;
  // Twelve connections from one address, each opened again whenever the host closes it.
  for (int i = 0; i < 12; ++i) mutes.push_back(std::make_unique<Mute>("127.0.0.41", port_));
  auto pollAll = [&] {
    for (auto& m : mutes) m->poll();
  };
  const std::uint64_t start = net::test::steadyNowMs();
  pump([&] {
    pollAll();
    return net::test::steadyNowMs() > start + 3000;
  });
  a_ = &join(2, "127.0.0.2");
  EXPECT_TRUE(pump([&] {
    pollAll();
    return players(*a_).size() == 2;
  }, 10000));
  // The mutes keep coming back, but refusals of one address must not fill the log.
  EXPECT_EQ(logged("Refused connections from 127.0.0.41").size(), 1u);
}

// Random datagrams at a steady rate to one port, from a thread of its own.
class JunkSender {
public:
  JunkSender(std::uint16_t port, int perSecond) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7f000032);  // 127.0.0.50
    ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
    to_.sin_family = AF_INET;
    to_.sin_port = htons(port);
    to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Started last, in the body: run() uses fd_ and to_, and stop_ and sent_ are declared after
    // thread_ but are initialised by now.
    thread_ = std::thread([this, perSecond] { run(perSecond); });
  }
  ~JunkSender() {
    stop_ = true;
    // The thread must have ended before its socket is closed, and destroying a thread that was not
    // joined would end the program.
    thread_.join();
    ::close(fd_);
  }
  std::uint64_t sent() const { return sent_; }

private:
  void run(int perSecond) {
    std::uint32_t x = 12345;
    std::uint8_t buf[64][48];
    const auto start = std::chrono::steady_clock::now();
    while (!stop_) {
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // Keeps to the rate by comparing the total with the time passed. At 70000 a second the
      // target after 10 ms is 700, so 11 batches of 64, or 704, go out before it sleeps.
      if (sent_ >= elapsed * perSecond) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      // Zeroed on each pass because the header fields not set below, such as the control data,
      // have to be empty.
      mmsghdr msgs[64] = {};
      iovec iov[64];
      for (int i = 0; i < 64; ++i) {
        // The top byte is used because the low bits of such a generator repeat after a short
        // cycle.
        for (auto& b : buf[i]) b = static_cast<std::uint8_t>((x = x * 1664525 + 1013904223) >> 24);
        // Lengths run from 8 to 47 bytes, within the 48 of each buffer.
        iov[i] = {buf[i], 8 + x % 40};
        msgs[i].msg_hdr.msg_name = &to_;
        msgs[i].msg_hdr.msg_namelen = sizeof to_;
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
      }
      // The call may send fewer than 64 and returns how many, or -1 on failure, so only what
      // really left is counted.
      const int n = ::sendmmsg(fd_, msgs, 64, 0);
      if (n > 0) sent_ += static_cast<std::uint64_t>(n);
    }
  }
  int fd_ = -1;
  sockaddr_in to_{};
  std::thread thread_;
  // Atomic, as the test's thread sets it while the sender's thread reads it; sent_ is shared the
  // other way round.
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> sent_{0};
};

// At the game's frame rate, not the test pump's: that is how often the host reads its socket.
TEST_F(HostileTest, AJunkFloodAtTheGamePortLeavesConnectedClientsConnected) {
  hostAndClient();
  const char* rate = std::getenv("RF_JUNK_RATE");
  // A value that is not a number becomes 0, and at that rate run() only sleeps.
  const int perSecond = rate ? std::atoi(rate) : 70000;
  {
    JunkSender junk(port_, perSecond);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ends early once the client is dropped, since the check after the block has failed by then.
    while (std::chrono::steady_clock::now() < end && net(*a_).isConnectedClient()) {
      // The deadline is taken before the worlds step, so their own time counts towards the 16.7 ms
      // frame.
      const auto frame = std::chrono::steady_clock::now() + std::chrono::microseconds(16667);
      for (auto& w : worlds_) w->step(1.0f / 60);
      std::this_thread::sleep_until(frame);
    }
    std::printf("junk: %llu datagrams in 5 s\n", static_cast<unsigned long long>(junk.sent()));
  }
  EXPECT_TRUE(net(*a_).isConnectedClient());
  EXPECT_EQ(players(*host_).size(), 2u);
  // And the link still carries what it must.
  localPlayer(*a_)->command(&Jugador::CmdDecir, 3, std::string("sigo"));
  // The client's command has to reach the host and show up there as RpcDecir with the same number
  // and text.
  EXPECT_TRUE(pump([&] { return journal(*host_).has("RpcDecir 3 sigo"); }));
}

}  // namespace
