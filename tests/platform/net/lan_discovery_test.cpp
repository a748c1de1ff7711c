// LAN discovery over the loopback network: what a listener hears, and what it ignores.
#include "platform/net/lan_discovery.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace rf::net;

namespace {

// Polls host and listeners with a simulated clock that moves `stepSeconds` a round, giving the
// sockets a moment, until `done` or the round limit.
template <typename Done>
bool run(LanDiscovery& host, std::vector<LanDiscovery*> listeners, std::vector<DiscoveryReport>& heard,
         Done done, double stepSeconds = 0.1, int rounds = 400) {
  double now = 0;
  for (int i = 0; i < rounds; ++i) {
    // The host goes first so that a broadcast it sends this round can already be read by the
    // listeners in the same round.
    host.poll(now, {});
    for (auto* l : listeners) l->poll(now, [&](const DiscoveryReport& r) { heard.push_back(r); });
    // Checked after every listener has been polled, so `heard` is complete for this round. A
    // `done` that stays false turns the call into a fixed-length listen, and the false result then
    // means nothing.
    if (done()) return true;
    now += stepSeconds;
    // The clock is simulated but delivery is not: the default 400 rounds cover 40 simulated
    // seconds in little more than 0.8 real ones.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Starts `listener` on port 0 so that the system picks a free port, then puts the port really
// bound into the returned settings for hosts and further listeners. The listener stays running.
// EXPECT is used because ASSERT cannot leave a function that returns a value.
DiscoverySettings settingsOnFreePort(LanDiscovery& listener) {
  DiscoverySettings s;
  s.port = 0;
  s.text = "sala de Ana";
  std::string error;
  EXPECT_TRUE(listener.startClient(s, error)) << error;
  s.port = listener.listenPort();
  return s;
}

TEST(LanDiscovery, ListenersHearTheHostsTextAndAddressAtEachInterval) {
  LanDiscovery a, b, host;
  DiscoverySettings s = settingsOnFreePort(a);
  std::string error;
  ASSERT_TRUE(b.startClient(s, error)) << error;  // a second listener on the same port
  s.intervalSeconds = 1.0;
  ASSERT_TRUE(host.startServer(s, "127.0.0.1", error)) << error;
  EXPECT_TRUE(host.isServer());
  EXPECT_EQ(host.broadcastAddress(), "127.255.255.255");
  // The 25 rounds poll at about 0.0 to 2.4 s, and three broadcasts to two listeners make six
  // reports. Ten additions of 0.1 come out just under 1.0, so a send may fall one round late; the
  // extra rounds leave space for that.
  std::vector<DiscoveryReport> heard;
  // Two and a half simulated seconds: broadcasts at 0, 1 and 2 s, heard by both listeners.
  ASSERT_TRUE(run(host, {&a, &b}, heard, [&] { return heard.size() >= 6; }, 0.1, 25));
  EXPECT_EQ(heard.size(), 6u);
  for (auto& r : heard) {
    EXPECT_EQ(r.address, "127.0.0.1");
    EXPECT_EQ(r.text, "sala de Ana");
  }
}

TEST(LanDiscovery, OtherKeysVersionsAndStrangersAreIgnored) {
  LanDiscovery listener, otherKey, otherVersion, ours;
  DiscoverySettings s = settingsOnFreePort(listener);
  std::string error;
  // Each foreign host differs from the listener in one identifying field, and its own text tells
  // which of them got through.
  DiscoverySettings k = s;
  k.key = "another-game";
  k.text = "wrong key";
  DiscoverySettings v = s;
  v.version = s.version + 1;
  v.text = "wrong version";
  ASSERT_TRUE(otherKey.startServer(k, "127.0.0.1", error)) << error;
  ASSERT_TRUE(otherVersion.startServer(v, "127.0.0.1", error)) << error;
  std::vector<DiscoveryReport> heard;
  // Ten rounds of 0.5 s take this host from 0 to 4.5 simulated seconds while the listener has to
  // stay silent.
  run(otherKey, {&listener}, heard, [] { return false; }, 0.5, 10);
  run(otherVersion, {&listener}, heard, [] { return false; }, 0.5, 10);
  EXPECT_TRUE(heard.empty());
  // The same listener must still hear a host with matching settings; otherwise the empty list
  // above could just mean that it hears nothing at all.
  s.text = "";
  ASSERT_TRUE(ours.startServer(s, "127.0.0.1", error)) << error;
  ASSERT_TRUE(run(ours, {&listener}, heard, [&] { return !heard.empty(); }));
  EXPECT_EQ(heard[0].text, "");
}

TEST(LanDiscovery, StoppingAsServerLeavesAListenerAlone) {
  LanDiscovery d;
  DiscoverySettings s;
  s.port = 0;
  std::string error;
  ASSERT_TRUE(d.startClient(s, error));
  d.stopServer();
  EXPECT_TRUE(d.isClient());
  d.stop();
  EXPECT_FALSE(d.isClient());
  // A listener may ask for port 0, but a server needs a real one and refuses to start without it.
  s.port = 47000;
  ASSERT_TRUE(d.startServer(s, "127.0.0.1", error));
  d.stopServer();
  EXPECT_FALSE(d.isServer());
}

// The frame pacer sleeps longer while nothing in the process broadcasts.
TEST(LanDiscovery, TheProcessKnowsWhetherAnyDiscoveryIsBroadcasting) {
  DiscoverySettings s;
  s.port = 47000;
  std::string error;
  // The answer covers the whole process. It can be false here because the discoveries of the other
  // tests are locals, gone when those tests end.
  EXPECT_FALSE(LanDiscovery::anyBroadcasting());
  {
    LanDiscovery a, b;
    ASSERT_TRUE(a.startServer(s, "127.0.0.1", error)) << error;
    ASSERT_TRUE(a.startServer(s, "127.0.0.1", error)) << error;  // a restart counts once
    ASSERT_TRUE(b.startServer(s, "127.0.0.1", error)) << error;
    a.stop();
    EXPECT_TRUE(LanDiscovery::anyBroadcasting()) << "b still broadcasts";
    s.port = 0;
    ASSERT_TRUE(b.startClient(s, error)) << error;  // listening is no broadcast
    // A restart counted twice would show here: three starts, less the stop of `a` and the role
    // change of `b`, would leave one.
    EXPECT_FALSE(LanDiscovery::anyBroadcasting());
    s.port = 47000;
    ASSERT_TRUE(b.startServer(s, "127.0.0.1", error)) << error;
    EXPECT_FALSE(a.startServer(s, "10.255.255.254", error)) << "not an address of this machine";
    EXPECT_TRUE(LanDiscovery::anyBroadcasting());
  }
  // `b` left the scope as a server, so its destructor has to withdraw it. A count left behind by
  // the refused start of `a` would show here too.
  EXPECT_FALSE(LanDiscovery::anyBroadcasting()) << "destroyed while broadcasting";
}

TEST(LanDiscovery, BadSettingsAreRefusedWithAReason) {
  struct Case {
    const char* name;
    DiscoverySettings settings;
    const char* address;
  };
  DiscoverySettings ok;
  // Copies the defaults and changes one setting, so each refusal has a single cause. The last two
  // cases keep the defaults and vary the address instead.
  auto with = [&](auto change) {
    DiscoverySettings s = ok;
    change(s);
    return s;
  };
  const std::vector<Case> cases = {
      {"empty key", with([](auto& s) { s.key = ""; }), "127.0.0.1"},
      {"key with separator", with([](auto& s) { s.key = "a|b"; }), "127.0.0.1"},
      {"text too long", with([](auto& s) { s.text.assign(kMaxDiscoveryText + 1, 'x'); }), "127.0.0.1"},
      {"interval zero", with([](auto& s) { s.intervalSeconds = 0; }), "127.0.0.1"},
      {"interval NaN", with([](auto& s) { s.intervalSeconds = std::nan(""); }), "127.0.0.1"},
      {"no port", with([](auto& s) { s.port = 0; }), "127.0.0.1"},
      {"address of nobody here", ok, "203.0.113.5"},
      {"not an address", ok, "host"},
  };
  for (const auto& c : cases) {
    // A new object for each case, so that no state from an earlier one can affect `isServer()`.
    LanDiscovery d;
    std::string error;
    EXPECT_FALSE(d.startServer(c.settings, c.address, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_FALSE(d.isServer()) << c.name;
  }
}

}  // namespace
