// The message layer: handshake and versions, batching, and closing peers that break the rules.
#include "net_test_util.hpp"
#include "platform/net/session.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace rf::net;
using namespace rf::net::test;

namespace {

// Runs a server session, client sessions and peers that write raw packets over one in-memory hub,
// and checks what each side reports. SetUp starts the server with room for two; a test then adds
// peers and calls runUntil, which repeats step until a condition holds. Each step polls and
// flushes the peers and moves the hub's clock 5 ms, and the sessions read that same clock, so
// timeouts pass without real waiting. What happened is read afterwards from the Events, Log and
// Recorder of each side.
constexpr std::uint8_t kEcho = 20;    // payload: one varU32
constexpr std::uint8_t kReject = 21;  // its handler always refuses

struct Events : SessionEvents {
  std::vector<ConnectionId> ready;
  std::vector<std::pair<ConnectionId, NetError>> closed;
  std::vector<std::pair<ConnectionId, std::uint32_t>> messages;

  void onPeerReady(ConnectionId id) override { ready.push_back(id); }
  void onPeerClosed(ConnectionId id, NetError e, bool) override { closed.emplace_back(id, e); }
  // Returning false refuses the message. For other types it reads exactly one varU32 and leaves
  // the rest of the payload alone, which is how the "bytes left unread" case gets its leftover
  // byte.
  bool onMessage(ConnectionId id, std::uint8_t type, ByteReader& payload) override {
    if (type == kReject) return false;
    messages.emplace_back(id, payload.varU32());
    return true;
  }
};

struct Log {
  std::vector<std::string> lines;
  // The returned function points back at this Log, so the Log must stay where it is for as long as
  // the session may write to it.
  Session::LogFn fn() {
    return [this](const std::string& l) { lines.push_back(l); };
  }
  bool has(const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
};

// A server session and as many client sessions as a test asks for, on one in-memory hub.
class SessionTest : public ::testing::Test {
protected:
  // The session is built on *transport; members are destroyed in reverse order, so the session
  // goes before the transport it refers to.
  struct Client {
    std::unique_ptr<MemoryTransport> transport;
    std::unique_ptr<Session> session;
    Events events;
    Log log;
  };

  void SetUp() override {
    server = std::make_unique<Session>(serverTransport, serverLog.fn(), clock());
    // These two types are what the tests may send to the server; type 99 is left out on purpose
    // and serves as the unknown type later on.
    server->allow(kEcho);
    server->allow(kReject);
    std::string error;
    ASSERT_TRUE(server->startServer({"memory", 0}, 2, error)) << error;
  }

  Session::ClockFn clock() {
    return [this] { return hub.nowMs(); };
  }

  // Returns once the connection attempt has begun, not when the client is ready; tests wait for
  // that with runUntil. The clients are held by pointer, so the reference stays good when more are
  // added. A version other than the default makes a client that the server must turn away.
  Client& addClient(std::uint32_t version = kProtocolVersion) {
    auto& c = *clients.emplace_back(std::make_unique<Client>());
    c.transport = std::make_unique<MemoryTransport>(hub);
    c.session = std::make_unique<Session>(*c.transport, c.log.fn(), clock());
    c.session->allow(kEcho);
    c.session->setProtocolVersion(version);
    std::string error;
    EXPECT_TRUE(c.session->startClient(serverTransport.localEndpoint(), {}, error)) << error;
    return c;
  }

  void step() {
    // A frozen server neither reads nor sends while the clock and the clients go on, so to them it
    // has simply gone quiet.
    if (!serverFrozen) {
      server->poll(serverEvents);
      server->flush();
    }
    for (auto& c : clients) {
      c->session->poll(c->events);
      c->session->flush();
    }
    for (auto& r : raws) {
      r->transport->poll(r->recorder);
      r->transport->flush();
    }
    hub.advance(5);
  }
  // The condition is tested before the first step, so one that already holds costs no time. The
  // limit is in hub time: the default 20000 ms is about 4000 steps of 5 ms.
  bool runUntil(const std::function<bool()>& done, std::uint64_t limitMs = 20000) {
    const std::uint64_t end = hub.nowMs() + limitMs;
    while (!done()) {
      if (hub.nowMs() > end) return false;
      step();
    }
    return true;
  }

  // A peer that speaks raw packets, to break the rules on purpose.
  struct Raw {
    std::unique_ptr<MemoryTransport> transport;
    Recorder recorder;
    ConnectionId id = kNoConnection;
    void sendPacket(std::span<const std::uint8_t> bytes) { transport->send(id, Channel::Reliable, bytes); }
    void sendMessage(std::uint8_t type, std::span<const std::uint8_t> payload) {
      // Has room for twice the packet limit, so the writer itself doesn't get in the way of a
      // message that is too big.
      ByteWriter packet(kMaxPacketBytes * 2);
      appendMessage(packet, type, payload);
      sendPacket(packet.data());
    }
    // A valid handshake is message type 1 holding the magic number and then the version; tests
    // that want a bad one build the same payload with one part changed.
    void hello() {
      ByteWriter h;
      h.u32(kProtocolMagic);
      h.varU32(kProtocolVersion);
      sendMessage(1, h.data());
    }
  };
  // Connects a raw peer and drives everyone until it is connected. With `handshake` it also says
  // hello and waits for the first packet back, so the server has accepted it before the test
  // misbehaves; without it the server is still waiting for a hello.
  Raw& addRaw(bool handshake) {
    auto& r = *raws.emplace_back(std::make_unique<Raw>());
    r.transport = std::make_unique<MemoryTransport>(hub);
    std::string error;
    r.id = *r.transport->connect(serverTransport.localEndpoint(), {}, error);
    EXPECT_TRUE(runUntil([&] { return !r.recorder.connected.empty(); }));
    if (handshake) {
      r.hello();
      EXPECT_TRUE(runUntil([&] { return !r.recorder.received.empty(); }));  // the welcome
    }
    return r;
  }

  MemoryHub hub;
  MemoryTransport serverTransport{hub};
  std::unique_ptr<Session> server;
  bool serverFrozen = false;  // a server that stops answering, as a crashed host does
  Events serverEvents;
  Log serverLog;
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<std::unique_ptr<Raw>> raws;
};

std::vector<std::uint8_t> echo(std::uint32_t v) {
  ByteWriter w;
  w.varU32(v);
  return {w.data().begin(), w.data().end()};
}

// The client sends all 50 on the reliable channel, so their order is checked on the server. The
// server alternates channels, and nothing fixes the order between the two, so on the client just
// the number is checked.
TEST_F(SessionTest, HandshakeThenBatchedMessagesInOrderBothWays) {
  Client& c = addClient();
  ASSERT_TRUE(runUntil([&] { return !c.events.ready.empty() && !serverEvents.ready.empty(); }));
  const ConnectionId toClient = serverEvents.ready[0];
  EXPECT_EQ(c.events.ready[0], c.session->serverConnection());
  for (std::uint32_t i = 0; i < 50; ++i) {
    ASSERT_TRUE(c.session->send(c.session->serverConnection(), Channel::Reliable, kEcho, echo(i)));
    ASSERT_TRUE(server->send(toClient, i % 2 ? Channel::Reliable : Channel::Unreliable, kEcho, echo(i)));
  }
  ASSERT_TRUE(runUntil([&] { return serverEvents.messages.size() == 50 && c.events.messages.size() == 50; }));
  for (std::uint32_t i = 0; i < 50; ++i) EXPECT_EQ(serverEvents.messages[i].second, i);
  // One byte over the limit is turned down by send itself, before anything reaches the wire.
  EXPECT_FALSE(server->send(toClient, Channel::Reliable, kEcho, std::vector<std::uint8_t>(kMaxMessageBytes + 1)));
}

TEST_F(SessionTest, APeerOfAnotherVersionIsRefusedWithAClearErrorOnBothSides) {
  Client& c = addClient(kProtocolVersion + 1);
  ASSERT_TRUE(runUntil([&] { return !c.events.closed.empty(); }));
  EXPECT_EQ(c.events.closed[0].second, NetError::VersionMismatch);
  EXPECT_TRUE(c.events.ready.empty());
  EXPECT_TRUE(serverEvents.ready.empty());
  const std::string ours = std::to_string(kProtocolVersion), theirs = std::to_string(kProtocolVersion + 1);
  // Each log names the other side's version first and its own second, so the two numbers swap
  // places between the server's line and the client's.
  EXPECT_TRUE(serverLog.has("protocol version " + theirs + ", this build speaks " + ours)) << serverLog.lines.at(0);
  EXPECT_TRUE(c.log.has("protocol version " + ours + ", this build speaks " + theirs));
  EXPECT_EQ(c.session->role(), Session::Role::Idle);
  // The server goes on serving clients of its own version.
  Client& good = addClient();
  ASSERT_TRUE(runUntil([&] { return !good.events.ready.empty(); }));
}

// Each case sends one bad packet from a fresh raw peer that has already shaken hands. The server
// must close that connection with ProtocolError, log it and report it, while a normal client stays
// connected throughout.
TEST_F(SessionTest, ABrokenMessageClosesOnlyItsConnection) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> packet;
  };
  ByteWriter oversizedLength;
  // Just the header is written: it announces one byte more than a message may have, and no payload
  // follows.
  oversizedLength.u8(kEcho);
  oversizedLength.varU32(kMaxMessageBytes + 1);
  ByteWriter trailing;
  // The handler reads the 5 as its varU32, and the 6 is left over.
  appendMessage(trailing, kEcho, std::vector<std::uint8_t>{5, 6});
  ByteWriter rejected;
  appendMessage(rejected, kReject, {});
  ByteWriter unknown;
  appendMessage(unknown, 99, {});
  // The hello is correct in itself; what makes it wrong is that the peer has already completed its
  // handshake.
  ByteWriter secondHello;
  {
    ByteWriter h;
    h.u32(kProtocolMagic);
    h.varU32(kProtocolVersion);
    appendMessage(secondHello, 1, h.data());
  }
  ByteWriter goodThenBad;
  appendMessage(goodThenBad, kEcho, echo(77));
  goodThenBad.u8(kEcho);  // a header cut short after a good message
  const std::vector<Case> cases = {
      {"empty packet", {}},
      {"header cut short", {kEcho, 0x80}},
      {"oversized message", {oversizedLength.data().begin(), oversizedLength.data().end()}},
      {"length past the end", {kEcho, 9, 1}},
      {"bytes left unread", {trailing.data().begin(), trailing.data().end()}},
      {"refused by its handler", {rejected.data().begin(), rejected.data().end()}},
      {"unknown type", {unknown.data().begin(), unknown.data().end()}},
      {"handshake again", {secondHello.data().begin(), secondHello.data().end()}},
      {"good then cut short", {goodThenBad.data().begin(), goodThenBad.data().end()}},
      {"oversized packet", std::vector<std::uint8_t>(kMaxPacketBytes + 1, 0)},
  };
  // Takes one of the server's two places. The raw peers use the other in turn, which works because
  // every case waits for its connection to be closed before the next one joins.
  Client& bystander = addClient();
  ASSERT_TRUE(runUntil([&] { return !bystander.events.ready.empty(); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Raw& raw = addRaw(true);
    // The log and the closed list grow from case to case, so their sizes are noted first and only
    // what comes after counts for this packet.
    const std::size_t logged = serverLog.lines.size(), closed = serverEvents.closed.size();
    raw.sendPacket(c.packet);
    ASSERT_TRUE(runUntil([&] { return !raw.recorder.closed.empty() && serverEvents.closed.size() > closed; }));
    EXPECT_EQ(raw.recorder.closed[0].code, static_cast<std::uint32_t>(CloseCode::ProtocolError));
    ASSERT_GT(serverLog.lines.size(), logged);
    EXPECT_NE(serverLog.lines[logged].find("Closed connection"), std::string::npos) << serverLog.lines[logged];
    EXPECT_EQ(serverEvents.closed.back().second, NetError::ProtocolError);
  }
  // The well-behaved client noticed nothing and is still served.
  const std::size_t before = serverEvents.messages.size();
  bystander.session->send(bystander.session->serverConnection(), Channel::Reliable, kEcho, echo(5));
  ASSERT_TRUE(runUntil([&] { return serverEvents.messages.size() == before + 1; }));
  EXPECT_TRUE(bystander.events.closed.empty());
}

// Three peers fail in different ways: one sends an echo without a hello, one a hello with the
// wrong magic number, and one says nothing. The first two are closed for what they sent, the
// silent one when its time is up.
TEST_F(SessionTest, TalkingBeforeTheHandshakeOrNotAtAllIsClosed) {
  Raw& eager = addRaw(false);
  eager.sendMessage(kEcho, echo(1));
  ByteWriter wrongMagic;
  wrongMagic.u32(0x12345678);
  wrongMagic.varU32(kProtocolVersion);
  Raw& stranger = addRaw(false);
  stranger.sendMessage(1, wrongMagic.data());
  Raw& mute = addRaw(false);
  ASSERT_TRUE(runUntil([&] { return !eager.recorder.closed.empty() && !stranger.recorder.closed.empty(); }));
  EXPECT_TRUE(serverLog.has("before the handshake"));
  EXPECT_TRUE(serverLog.has("not a Refriega handshake"));
  // Checked while the other two are already closed, to show that silence alone is tolerated until
  // the timeout.
  EXPECT_TRUE(mute.recorder.closed.empty());
  // The limit is one second of hub time past the handshake timeout, so a server that closes much
  // later than that fails.
  ASSERT_TRUE(runUntil([&] { return !mute.recorder.closed.empty(); }, kHandshakeTimeoutMs + 1000));
  EXPECT_EQ(mute.recorder.closed[0].code, static_cast<std::uint32_t>(CloseCode::HandshakeTimeout));
}

TEST_F(SessionTest, AFullServerSaysSo) {
  Client& a = addClient();
  Client& b = addClient();
  // Both places must be taken before the third client asks, or it could get one of them.
  ASSERT_TRUE(runUntil([&] { return a.events.ready.size() + b.events.ready.size() == 2; }));
  Client& late = addClient();
  ASSERT_TRUE(runUntil([&] { return !late.events.closed.empty(); }));
  EXPECT_EQ(late.events.closed[0].second, NetError::ServerFull);
  EXPECT_TRUE(serverLog.has("full"));
}

TEST_F(SessionTest, LosingTheServerIsReportedWithItsCause) {
  Client& quiet = addClient();
  Client& stopped = addClient();
  ASSERT_TRUE(runUntil([&] { return serverEvents.ready.size() == 2; }));
  // A client that closes itself reports no error.
  quiet.session->close(quiet.session->serverConnection(), CloseCode::Normal);
  // Waits for both ends: the client's own report of the close it made, and the server's report of
  // losing it.
  ASSERT_TRUE(runUntil([&] { return !quiet.events.closed.empty() && serverEvents.closed.size() == 1; }));
  EXPECT_EQ(quiet.events.closed[0].second, NetError::None);
  EXPECT_EQ(serverEvents.closed[0].second, NetError::None);
  // A server that stops is an ordinary close too.
  server->stop();
  ASSERT_TRUE(runUntil([&] { return !stopped.events.closed.empty(); }));
  EXPECT_EQ(stopped.events.closed[0].second, NetError::None);
  EXPECT_EQ(stopped.session->role(), Session::Role::Idle);
}

TEST_F(SessionTest, AServerThatFallsSilentIsATimeout) {
  Client& c = addClient();
  ASSERT_TRUE(runUntil([&] { return !c.events.ready.empty(); }));
  serverFrozen = true;
  ASSERT_TRUE(runUntil([&] { return !c.events.closed.empty(); }));
  EXPECT_EQ(c.events.closed[0].second, NetError::Timeout);
  EXPECT_TRUE(c.log.has("Timeout"));
}

// Builds the client by hand, because addClient would connect it to the server of this fixture.
TEST_F(SessionTest, ConnectingToNobodyReportsConnectFailed) {
  auto& c = *clients.emplace_back(std::make_unique<Client>());
  c.transport = std::make_unique<MemoryTransport>(hub);
  c.session = std::make_unique<Session>(*c.transport, c.log.fn(), clock());
  std::string error;
  // Starting succeeds even with nobody at that endpoint; the failure comes later as a closed
  // event.
  ASSERT_TRUE(c.session->startClient({"memory", 9}, {}, error));
  ASSERT_TRUE(runUntil([&] { return !c.events.closed.empty(); }));
  EXPECT_EQ(c.events.closed[0].second, NetError::ConnectFailed);
  EXPECT_EQ(c.session->role(), Session::Role::Idle);
  // A failed attempt leaves the session idle and fit for another start, this time to a real
  // server.
  EXPECT_TRUE(c.session->startClient(serverTransport.localEndpoint(), {}, error)) << error;
}

}  // namespace
