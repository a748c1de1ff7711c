// The transport contract, run against both the in-memory and the ENet transport.
#include "net_test_util.hpp"
#include "platform/net/timeouts.hpp"

#include <gtest/gtest.h>

#include <poll.h>

using namespace rf::net;
using namespace rf::net::test;

namespace {

std::vector<std::uint8_t> numbered(std::uint32_t n, std::size_t size = 8) {
  std::vector<std::uint8_t> b(size, static_cast<std::uint8_t>(n * 7));
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(n >> (8 * i));
  return b;
}
std::uint32_t numberOf(const std::vector<std::uint8_t>& b) {
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

class TransportTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    if (std::string(GetParam()) == "memory") harness = std::make_unique<MemoryHarness>();
    else harness = std::make_unique<EnetHarness>();
    server = harness->make();
    client = harness->make();
    std::string error;
    ASSERT_TRUE(server->listen(harness->serverAt(), 8, error)) << error;
  }

  // Connects `client` and waits until both sides saw it.
  ConnectionId connectClient() {
    std::string error;
    auto id = client->connect(server->localEndpoint(), {}, error);
    EXPECT_TRUE(id) << error;
    EXPECT_TRUE(pump([&] { return !cs.connected.empty() && !ss.connected.empty(); }));
    return id.value_or(kNoConnection);
  }

  bool pump(const std::function<bool()>& done, std::uint64_t limitMs = 20000) {
    return pumpUntil(*harness, {{server.get(), &ss}, {client.get(), &cs}}, done, limitMs);
  }

  std::unique_ptr<Harness> harness;
  std::unique_ptr<Transport> server, client;
  Recorder ss, cs;  // what the server and the client heard
};

TEST_P(TransportTest, CarriesBothChannelsBothWaysAndClosesWithACode) {
  const ConnectionId toServer = connectClient();
  ASSERT_EQ(cs.connected.front(), toServer);
  const ConnectionId toClient = ss.connected.front();
  EXPECT_EQ(server->connections(), std::vector<ConnectionId>{toClient});
  ASSERT_TRUE(server->info(toClient));

  EXPECT_TRUE(client->send(toServer, Channel::Reliable, numbered(1)));
  EXPECT_TRUE(client->send(toServer, Channel::Unreliable, numbered(2)));
  EXPECT_TRUE(server->send(toClient, Channel::Reliable, numbered(3, 3000)));  // fragmented by ENet
  ASSERT_TRUE(pump([&] { return ss.received.size() == 2 && cs.received.size() == 1; }));
  EXPECT_EQ(cs.received[0].second, numbered(3, 3000));
  for (auto& [channel, bytes] : ss.received)
    EXPECT_EQ(channel, numberOf(bytes) == 1 ? Channel::Reliable : Channel::Unreliable);

  // What was queued before the close still arrives, then the close with its code.
  server->send(toClient, Channel::Reliable, numbered(4));
  server->disconnect(toClient, 42);
  EXPECT_FALSE(server->send(toClient, Channel::Reliable, numbered(5)));
  ASSERT_TRUE(pump([&] { return !cs.closed.empty() && !ss.closed.empty(); }));
  ASSERT_EQ(cs.received.size(), 2u);
  EXPECT_EQ(numberOf(cs.received[1].second), 4u);
  EXPECT_EQ(cs.closed[0].reason, DisconnectReason::Remote);
  EXPECT_EQ(cs.closed[0].code, 42u);
  EXPECT_EQ(ss.closed[0].reason, DisconnectReason::Local);
  EXPECT_TRUE(server->connections().empty());
}

TEST_P(TransportTest, ClosingTheServerReachesEveryClient) {
  connectClient();
  auto second = harness->make();
  Recorder s2;
  std::string error;
  ASSERT_TRUE(second->connect(server->localEndpoint(), {}, error)) << error;
  ASSERT_TRUE(pumpUntil(*harness, {{server.get(), &ss}, {client.get(), &cs}, {second.get(), &s2}},
                        [&] { return ss.connected.size() == 2 && !s2.connected.empty(); }));
  server->close(7);
  EXPECT_FALSE(server->isListening());
  ASSERT_TRUE(pumpUntil(*harness, {{client.get(), &cs}, {second.get(), &s2}},
                        [&] { return !cs.closed.empty() && !s2.closed.empty(); }));
  for (auto* r : {&cs, &s2}) {
    EXPECT_EQ(r->closed[0].reason, DisconnectReason::Remote);
    EXPECT_EQ(r->closed[0].code, 7u);
  }
}

TEST_P(TransportTest, ConnectingToNobodyFails) {
  std::string error;
  auto id = client->connect(harness->nobody(), {}, error);
  ASSERT_TRUE(id) << error;
  ASSERT_TRUE(pump([&] { return !cs.closed.empty(); }));
  EXPECT_EQ(cs.closed[0].id, *id);
  EXPECT_EQ(cs.closed[0].reason, DisconnectReason::ConnectFailed);
  EXPECT_TRUE(cs.connected.empty());
}

TEST_P(TransportTest, ASilentPeerIsDroppedWithinTwoSeconds) {
  connectClient();
  // The client stops answering: only the server is polled from here on.
  const std::uint64_t silentSince = harness->nowMs();
  ASSERT_TRUE(pumpUntil(*harness, {{server.get(), &ss}}, [&] { return !ss.closed.empty(); }, 10000));
  const std::uint64_t took = harness->nowMs() - silentSince;
  EXPECT_EQ(ss.closed[0].reason, DisconnectReason::Timeout);
  EXPECT_LT(took, 2000u);
  EXPECT_GT(took, 500u);  // not dropped on the first quiet moment either
}

TEST_P(TransportTest, ASilentPeerUnderLoadingGraceIsKeptUntilTheGraceEnds) {
  connectClient();
  const ConnectionId toClient = ss.connected.front();
  server->setSilenceGrace(toClient, true);
  server->setSilenceGrace(toClient + 100, true);  // unknown: ignored
  // Twice the usual limit of silence, and the connection is still there.
  const std::uint64_t silentSince = harness->nowMs();
  pumpUntil(*harness, {{server.get(), &ss}}, [&] { return harness->nowMs() > silentSince + 2 * kSilenceTimeoutMs; });
  EXPECT_TRUE(ss.closed.empty());
  EXPECT_EQ(server->connections(), std::vector<ConnectionId>{toClient});
  // The grace over, the usual limit applies to the silence so far.
  server->setSilenceGrace(toClient, false);
  const std::uint64_t graceOver = harness->nowMs();
  ASSERT_TRUE(pumpUntil(*harness, {{server.get(), &ss}}, [&] { return !ss.closed.empty(); }, 10000));
  EXPECT_EQ(ss.closed[0].reason, DisconnectReason::Timeout);
  EXPECT_LT(harness->nowMs() - graceOver, 2000u);
}

TEST_P(TransportTest, UnreliableMessagesNeverArriveOlderThanOnesAlreadySeen) {
  FaultSettings f;
  f.jitterMs = 40;
  f.delayMs = 40;
  f.reorderPercent = 30;
  f.duplicatePercent = 20;
  f.seed = 3;
  const ConnectionId toServer = connectClient();
  server->setFaults(f);
  for (std::uint32_t i = 1; i <= 300; ++i) {
    client->send(toServer, Channel::Unreliable, numbered(i));
    client->flush();
    client->poll(cs);
    server->poll(ss);
    harness->tick();
  }
  pump([&] { return false; }, 400);
  ASSERT_FALSE(ss.received.empty());
  for (std::size_t i = 1; i < ss.received.size(); ++i)
    ASSERT_LT(numberOf(ss.received[i - 1].second), numberOf(ss.received[i].second));
}

struct LinkCase {
  float loss, delay, jitter;
};

class ReliableUnderFaults : public ::testing::TestWithParam<std::tuple<const char*, LinkCase>> {};

TEST_P(ReliableUnderFaults, ArriveCompleteAndInOrder) {
  auto [kind, link] = GetParam();
  std::unique_ptr<Harness> h;
  if (std::string(kind) == "memory") h = std::make_unique<MemoryHarness>();
  else h = std::make_unique<EnetHarness>();
  auto server = h->make(), client = h->make();
  Recorder ss, cs;
  FaultSettings f;
  f.lossPercent = link.loss;
  f.delayMs = link.delay;
  f.jitterMs = link.jitter;
  // Both directions suffer: each side simulates what it receives.
  f.seed = 11;
  server->setFaults(f);
  f.seed = 12;
  client->setFaults(f);
  std::string error;
  ASSERT_TRUE(server->listen(h->serverAt(), 4, error)) << error;
  auto id = client->connect(server->localEndpoint(), {}, error);
  ASSERT_TRUE(id) << error;
  const std::vector<Pumped> both = {{server.get(), &ss}, {client.get(), &cs}};
  ASSERT_TRUE(pumpUntil(*h, both, [&] { return !cs.connected.empty() && !ss.connected.empty(); }, 60000));

  constexpr std::uint32_t kCount = 120;
  std::uint32_t sent = 0;
  // Sent a few at a time over a second or so, as a game sends them, both ways.
  ASSERT_TRUE(pumpUntil(*h, both, [&] {
    if (sent < kCount) {
      for (int i = 0; i < 4 && sent < kCount; ++i) {
        ++sent;
        client->send(*id, Channel::Reliable, numbered(sent, 4 + sent * 13 % 200));
        server->send(ss.connected[0], Channel::Reliable, numbered(sent));
      }
    }
    return ss.received.size() >= kCount && cs.received.size() >= kCount;
  }, 90000)) << "server got " << ss.received.size() << ", client got " << cs.received.size();
  EXPECT_TRUE(ss.closed.empty());
  EXPECT_TRUE(cs.closed.empty());
  ASSERT_EQ(ss.received.size(), kCount);
  ASSERT_EQ(cs.received.size(), kCount);
  for (std::uint32_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(ss.received[i].second, numbered(i + 1, 4 + (i + 1) * 13 % 200)) << i;
    ASSERT_EQ(numberOf(cs.received[i].second), i + 1) << i;
  }
}

// ENet answers a reliable message with a datagram of its own; soon after a flush that answer
// waits for the next flush instead, and one nobody flushes answers from its polls as before.
TEST(EnetAcknowledgements, RideInTheNextFlushAndComeFromPollsWhenNobodyFlushes) {
  EnetHarness h;
  auto server = h.make(), client = h.make();
  Recorder ss, cs;
  std::string error;
  ASSERT_TRUE(server->listen(h.serverAt(), 4, error)) << error;
  const auto toServer = client->connect(server->localEndpoint(), {}, error);
  ASSERT_TRUE(toServer) << error;
  ASSERT_TRUE(pumpUntil(h, {{server.get(), &ss}, {client.get(), &cs}},
                        [&] { return !cs.connected.empty() && !ss.connected.empty(); }));
  // Both polled, neither flushed: what the client hears of the server (`for` ms of polls).
  auto heard = [&](std::uint64_t forMs) {
    const std::uint64_t before = client->datagrams().received, end = h.nowMs() + forMs;
    while (h.nowMs() < end) {
      server->poll(ss);
      client->poll(cs);
      h.tick();
    }
    return client->datagrams().received - before;
  };
  server->flush();
  heard(60);  // what was on its way, keep-alives of that flush included

  ASSERT_TRUE(client->send(*toServer, Channel::Reliable, numbered(1)));
  client->flush();
  EXPECT_EQ(heard(100), 0u) << "answered from the poll";
  ASSERT_EQ(ss.received.size(), 1u);
  server->flush();
  EXPECT_GE(heard(40), 1u) << "the flush carried no answer";

  heard(kSilenceTimeoutMs / 3);  // long after the server's last flush
  ASSERT_TRUE(client->send(*toServer, Channel::Reliable, numbered(2)));
  client->flush();
  EXPECT_GE(heard(100), 1u) << "a server nobody flushes never answered";
  EXPECT_EQ(ss.received.size(), 2u);
  EXPECT_TRUE(cs.closed.empty() && ss.closed.empty());
}

// Readable within `ms` milliseconds.
bool readableWithin(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

// A server nobody has joined only looks at its socket when polled, yet a join is answered by the
// first poll after it arrived, and once the last client has left it is as ready as before.
TEST(EnetIdleServer, AnswersAJoinInTheFirstPollAfterItArrivesAndAgainAfterALeave) {
  EnetHarness h;
  auto server = h.make();
  Recorder ss;
  std::string error;
  ASSERT_TRUE(server->listen(h.serverAt(), 4, error)) << error;
  for (std::size_t round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 20; ++i) {  // idle frames
      server->poll(ss);
      server->flush();
    }
    auto client = h.make();
    Recorder cs;
    const auto id = client->connect(server->localEndpoint(), {}, error);
    ASSERT_TRUE(id) << error;
    client->flush();
    ASSERT_TRUE(readableWithin(server->waitHandle(), 2000));
    server->poll(ss);
    EXPECT_TRUE(readableWithin(client->waitHandle(), 2000)) << "the join went unanswered";
    ASSERT_TRUE(pumpUntil(h, {{server.get(), &ss}, {client.get(), &cs}},
                          [&] { return !cs.connected.empty() && ss.connected.size() == round; }));
    client->disconnect(*id, 7);
    client->flush();
    ASSERT_TRUE(pumpUntil(h, {{server.get(), &ss}, {client.get(), &cs}}, [&] { return ss.closed.size() == round; }));
    EXPECT_EQ(server->peerCount(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransportTest, ::testing::Values("memory", "enet"),
                         [](const auto& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(
    Links, ReliableUnderFaults,
    ::testing::Combine(::testing::Values("memory", "enet"),
                       ::testing::Values(LinkCase{20, 100, 0}, LinkCase{50, 250, 250})),
    [](const auto& info) {
      const LinkCase& l = std::get<1>(info.param);
      return std::string(std::get<0>(info.param)) + "_loss" + std::to_string(int(l.loss)) + "_delay" +
             std::to_string(int(l.delay)) + "_jitter" + std::to_string(int(l.jitter));
    });

}  // namespace
