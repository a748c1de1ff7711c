// Peers in separate processes: a client in a forked process joins a host in this one; and LAN
// discovery between two network namespaces the test creates (skipped when it can't).
#include "multipeer_fixture.hpp"
#include "net_namespaces.hpp"
#include "platform/net/lan_discovery.hpp"
#include "platform/net/net_address.hpp"

#include <sys/wait.h>

using namespace rf;
using namespace rf::test;

namespace {

// Waits for a child without blocking the worlds the parent keeps stepping.
bool childExited(pid_t pid, int& status) { return waitpid(pid, &status, WNOHANG) == pid; }

// The child process builds its own world and reports through its exit status: 0 when its command
// came back as a client call, 1 when 30 seconds ran out. The parent hosts and checks both that
// status and its own journal.
TEST_F(MultiPeerTest, AClientInAnotherProcessPlaysWithTheHost) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child: a client that waits for the host, hears a client call, then sends a command.
    World& w = makePeer(2, "127.0.0.2");
    bool sent = false;
    const std::uint64_t end = net::test::steadyNowMs() + 30000;
    while (net::test::steadyNowMs() < end) {
      // The child may get here before the parent has started hosting, so it starts the client
      // again whenever the world is back in Offline mode.
      if (net(w).mode() == NetworkSystem::Mode::Offline) manager(w).startClient();
      w.step(1.0f / 60);
      usleep(1000);
      Jugador* me = localPlayer(w);
      // The command goes out once, and not before the host's words have arrived, so a pass proves
      // traffic in both directions.
      if (me && !sent && journal(w).has("RpcDecir 5 desde-host")) {
        me->command(&Jugador::CmdDecir, 6, std::string("desde-hijo"));
        sent = true;
      }
      if (journal(w).has("RpcDecir 6 desde-hijo")) {
        manager(w).stopClient();
        w.step(1.0f / 60);
        // _exit ends the child on the spot; returning instead would carry on with the test
        // runner's teardown and remaining tests in a second process.
        _exit(0);
      }
    }
    _exit(1);
  }
  host_ = &makePeer(1, "127.0.0.1");
  ASSERT_TRUE(manager(*host_).startHost());
  int status = 0;
  bool exited = false;
  // The pump also stops if the child dies early, so a failed client shows up at once instead of
  // after 30 seconds.
  ASSERT_TRUE(pump([&] { return players(*host_).size() == 2 || (exited = childExited(child, status)); }, 30000));
  // This has to come before the later wait: a successful waitpid has already reaped the child, and
  // a second one for the same pid would never return it again.
  ASSERT_FALSE(exited) << "the client process ended early";
  Jugador* remote = nullptr;
  // Of the two players on the host, the one that isn't local belongs to the child.
  for (auto* p : players(*host_))
    if (!p->isLocalPlayer()) remote = p;
  remote->command(&Jugador::CmdDecir, 5, std::string("desde-host"));
  ASSERT_TRUE(pump([&] { return childExited(child, status); }, 30000));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(journal(*host_).has("RpcDecir 6 desde-hijo"));
}

// The child counts what reaches it while the host moves two objects for 120 frames (40 send
// ticks): one message and one datagram a tick, not one per object.
TEST_F(MultiPeerTest, AClientInAnotherProcessGetsOneDatagramPerSendTick) {
  // The child judges its own counts and returns the verdict as its exit status: 0 within the
  // limits, 3 outside them, 1 when time ran out. The parent's two client calls, 1 and 2, mark the
  // start and end of the stretch that is counted.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    World& w = makePeer(2, "127.0.0.2");
    std::uint64_t messages0 = 0, datagrams0 = 0;
    bool counting = false;
    const std::uint64_t end = net::test::steadyNowMs() + 30000;
    while (net::test::steadyNowMs() < end) {
      if (net(w).mode() == NetworkSystem::Mode::Offline) manager(w).startClient();
      w.step(1.0f / 60);
      usleep(1000);
      if (!counting && journal(w).has("RpcDecir 1 empieza")) {
        counting = true;
        // The counters have been running since the join, so their values at the start marker are
        // kept and subtracted at the end marker.
        messages0 = net(w).stats().messagesReceived;
        datagrams0 = net(w).datagrams().received;
      }
      if (counting && journal(w).has("RpcDecir 2 termina")) {
        const std::uint64_t messages = net(w).stats().messagesReceived - messages0;
        const std::uint64_t datagrams = net(w).datagrams().received - datagrams0;
        std::printf("child: %llu messages, %llu datagrams\n", static_cast<unsigned long long>(messages),
                    static_cast<unsigned long long>(datagrams));
        // _exit doesn't flush stdio buffers, so without this the printed counts could be lost.
        std::fflush(stdout);
        manager(w).stopClient();
        w.step(1.0f / 60);
        // With 40 send ticks expected, the window of 38 to 44 messages leaves room for the two
        // marker calls and a tick at the edges. One message per object would give about 80 and
        // fail.
        _exit(messages >= 38 && messages <= 44 && datagrams >= 38 && datagrams <= 46 ? 0 : 3);
      }
    }
    _exit(1);
  }
  host_ = &makePeer(1, "127.0.0.1");
  ASSERT_TRUE(manager(*host_).startHost());
  int status = 0;
  bool exited = false;
  ASSERT_TRUE(pump([&] { return players(*host_).size() == 2 || (exited = childExited(child, status)); }, 30000));
  ASSERT_FALSE(exited) << "the client process ended early";
  GameObject* bot = host_->instantiate(host_->loadTemplate("bot"));
  ASSERT_TRUE(net(*host_).spawn(*bot));
  Jugador* mine = localPlayer(*host_);
  // Lets the bot's spawn and other start-up traffic pass before the start marker, so it doesn't
  // end up in the count.
  settle(60);
  mine->clientCall(&Jugador::RpcDecir, 1, std::string("empieza"));
  // Both objects move on every frame, so a send tick always has a change from each to carry.
  for (int i = 1; i <= 120; ++i) {
    mine->transform().setPosition(Vec3(0.02f * i, 0, 0));
    bot->transform().setPosition(Vec3(0, 0, 0.02f * i));
    settle(1);
  }
  mine->clientCall(&Jugador::RpcDecir, 2, std::string("termina"));
  ASSERT_TRUE(pump([&] { return childExited(child, status); }, 30000));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << WEXITSTATUS(status);
}

using testing_support::Namespaces;

bool enter(const std::string& ns) { return testing_support::enterNamespace(ns); }

// Two children each enter a namespace of their own while the parent stays outside and waits. Their
// exit codes tell failures apart: 2 means the set-up failed, 3 a wrong broadcast address, and 1
// from the listener that nothing matching was heard.
TEST(LanDiscoveryNamespaces, AListenerInOneNamespaceHearsAHostInAnother) {
  Namespaces ns;
  if (!ns.ok) GTEST_SKIP() << "cannot create network namespaces here (needs root and iproute2)";
  net::DiscoverySettings settings;
  settings.port = 47781;
  settings.intervalSeconds = 0.1;
  settings.text = "partida en 10.77.0.1";
  const pid_t listener = fork();
  ASSERT_GE(listener, 0);
  if (listener == 0) {
    net::LanDiscovery d;
    std::string error;
    // A socket belongs to the namespace its process is in when it is created, so entering has to
    // come before startClient.
    if (!enter(ns.b) || !d.startClient(settings, error)) _exit(2);
    // 1000 rounds with a 10 ms sleep give the listener at least ten seconds; the time passed to
    // poll advances by the same 10 ms a round, whatever the real clock does.
    for (int i = 0; i < 1000; ++i) {
      bool heard = false;
      d.poll(i * 0.01, [&](const net::DiscoveryReport& r) {
        heard = heard || (r.address == "10.77.0.1" && r.text == settings.text);
      });
      if (heard) _exit(0);
      usleep(10000);
    }
    _exit(1);
  }
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    net::LanDiscovery d;
    std::string error;
    // The device address of the host is looked up inside its namespace, as on a phone.
    if (!enter(ns.a) || net::deviceIpv4() != "10.77.0.1" || !d.startServer(settings, net::deviceIpv4(), error)) _exit(2);
    if (d.broadcastAddress() != "10.77.0.255") _exit(3);
    for (int i = 0; i < 1000; ++i) {
      d.poll(i * 0.01, {});
      usleep(10000);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(listener, &status, 0), listener);
  // The host would otherwise go on broadcasting until its loop ends. It hasn't been waited for
  // yet, so its pid is still its own even if it has already exited.
  kill(host, SIGTERM);
  int hostStatus = 0;
  waitpid(host, &hostStatus, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "listener crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the listener heard nothing from the other namespace";
  // A host ended by SIGTERM did not exit normally and has no exit code to check. One that left by
  // itself did so with 2 or 3 on failure, or 0 after its whole loop.
  if (WIFEXITED(hostStatus)) {
    EXPECT_EQ(WEXITSTATUS(hostStatus), 0) << "the host could not broadcast";
  }
}

}  // namespace
