// Host and clients as separate worlds in one process over ENet on 127.0.0.x: test components,
// scene and template files in a temporary assets folder, and a pump that steps every world.
#pragma once

#include "net_test_util.hpp"
#include "platform/console/console.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/net/network_behaviour.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_manager.hpp"
#include "platform/net/network_system.hpp"
#include "platform/net/network_transform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace rf::test {

// What the networked test components of one world saw, in order ("RpcSay 7 on 2", ...).
struct NetJournal {
  std::vector<std::string> lines;
  // Compares whole lines, unlike `has`, so it can prove that something happened exactly once.
  int count(const std::string& line) const { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
  // Matches any part of a line: "RpcDecir 1" also finds "RpcDecir 10 eco on 3". Pass enough text
  // to tell similar calls apart.
  bool has(const std::string& part) const {
    return std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l.find(part) != std::string::npos; });
  }
};
// The worlds share one process, so a plain global would mix their records. This key gives each
// world its own journal.
inline const PerWorld<NetJournal> kNetJournal;

// Turns network events into journal lines. A command runs on the server, which answers with a
// client call, so one `CmdDecir` tests both directions; the hooks and start callbacks note what
// else reached this copy of the object.
class Jugador : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "Jugador";
  int puntos = 0;
  std::uint32_t duenio = 9999;
  bool equipado = false;

  static void describe(TypeBuilder<Jugador>& b) {
    b.inherit<NetworkBehaviour>();
    // The order of the `syncVar` entries matters: clients run the hooks of one update in this
    // order, whatever order the host wrote in. Moving an entry breaks the test that expects
    // puntos, equipado, duenio.
    NetTable(b)
        .command("CmdDecir", &Jugador::CmdDecir)
        .command("CmdPuntos", &Jugador::CmdPuntos)
        .clientCall("RpcDecir", &Jugador::RpcDecir)
        .syncVar("puntos", &Jugador::puntos, &Jugador::OnPuntos)
        .syncVar("equipado", &Jugador::equipado, &Jugador::OnEquipado)
        .syncVar("duenio", &Jugador::duenio, &Jugador::OnDuenio);
  }
  void note(const std::string& s) { kNetJournal(world()).lines.push_back(s); }
  std::string tag() const { return " on " + std::to_string(netId()); }

  void CmdDecir(std::int32_t v, std::string texto) {
    note("CmdDecir " + std::to_string(v) + tag());
    clientCall(&Jugador::RpcDecir, v, texto);
  }
  void CmdPuntos(std::int32_t v) { setSyncVar(&Jugador::puntos, v); }
  // Some texts work as switches. "falla" throws before anything is noted, "escena" adds the active
  // scene, and "anida" makes the host send a second call from inside the first. That one carries
  // "anidada", so 20 leads to 21 and stops there.
  void RpcDecir(std::int32_t v, std::string texto) {
    if (texto == "falla") throw std::runtime_error("RpcDecir falla");
    note("RpcDecir " + std::to_string(v) + " " + texto + tag() +
         (texto == "escena" ? " in " + world().activeSceneName() : ""));
    // A call made while the host runs another one.
    if (texto == "anida" && isServer()) clientCall(&Jugador::RpcDecir, v + 1, std::string("anidada"));
  }
  void OnPuntos(int v) { note("OnPuntos " + std::to_string(v) + tag()); }
  void OnEquipado(bool v) { note(std::string("OnEquipado ") + (v ? "1" : "0") + tag()); }
  void OnDuenio(std::uint32_t v) { note("OnDuenio " + std::to_string(v) + tag()); }
  // Gives lines such as "Start player(Clone) on 2 local". The scene change test counts those
  // beginning with "Start player" to show that kept players are not started again.
  void Start() override { note("Start " + gameObject().name() + tag() + (isLocalPlayer() ? " local" : "")); }
  void OnStartLocalPlayer() override { note("OnStartLocalPlayer" + tag()); }
  void OnStartAuthority() override { note("OnStartAuthority" + tag()); }
  void OnStopAuthority() override { note("OnStopAuthority" + tag()); }
};

// Records the manager callbacks.
class Administrador : public NetworkManager {
public:
  static constexpr const char* kTypeName = "Administrador";
  static void describe(TypeBuilder<Administrador>& b) { b.inherit<NetworkManager>(); }
  void note(const std::string& s) { kNetJournal(world()).lines.push_back(s); }
  void OnServerConnect(NetworkConnection c) override { note("OnServerConnect " + std::to_string(c.connectionId)); }
  void OnServerDisconnect(NetworkConnection c) override { note("OnServerDisconnect " + std::to_string(c.connectionId)); }
  void OnClientConnect() override { note("OnClientConnect"); }
  void OnClientDisconnect(net::NetError e) override {
    note(std::string("OnClientDisconnect ") + net::errorName(e));
    // The override replaces the base handling of a lost connection, so it has to be passed on; the
    // note comes first.
    NetworkManager::OnClientDisconnect(e);
  }
};

// All peers run on the test's own thread and advance only when stepped, so a test can read or
// change any world between frames without locks. They share the registry, the assets folder and
// the log sink.
class MultiPeerTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name keep parallel runs apart. A parameterised test has a slash in its
    // name, which makes a nested path; `create_directories` makes the parents as well.
    assets_ = std::filesystem::temp_directory_path() /
              ("rf_net_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::remove_all(assets_);
    std::filesystem::create_directories(assets_ / "scenes");
    std::filesystem::create_directories(assets_ / "templates");
    registry_.add<Administrador>().add<NetworkIdentity>().add<NetworkTransform>().add<Jugador>();
    // Must come before menu.json is written, since the port goes into that file. Every peer loads
    // the same menu, so clients call the port the host listens on.
    port_ = net::test::freeUdpPort();
    write("templates/player.json", R"({"name": "player", "tag": "jugador", "components": [
        {"type": "NetworkIdentity"}, {"type": "NetworkTransform"}, {"type": "Jugador"}]})");
    write("templates/bot.json", R"({"name": "bot", "components": [
        {"type": "NetworkIdentity"}, {"type": "NetworkTransform", "clientAuthority": false}, {"type": "Jugador"}]})");
    write("scenes/menu.json", R"({"objects": [{"name": "AdministradorRed", "components": [
        {"type": "Administrador", "networkAddress": "127.0.0.1", "networkPort": )" + std::to_string(port_) +
                                  R"(, "playerPrefab": "player", "maxConnections": 4}]}]})");
    write("scenes/salaEspera.json", R"({"objects": [{"name": "sala"}]})");
    // Peers pair their own copies of a scene object by `sceneId`. The two maps use different ids,
    // so an object of one cannot be taken for an object of the other.
    write("scenes/mapa.json", R"({"objects": [{"name": "torreta", "components": [
        {"type": "NetworkIdentity", "sceneId": 5}, {"type": "Jugador"}]}]})");
    write("scenes/mapa2.json", R"({"objects": [{"name": "dragon", "components": [
        {"type": "NetworkIdentity", "sceneId": 6}, {"type": "Jugador"}]}]})");
  }
  void TearDown() override {
    if (HasFailure() || std::getenv("RF_NET_LOG"))
      for (auto& l : sink_->lines) std::printf("%s\n", l.c_str());
    // Destroys the worlds while their assets folder still exists.
    worlds_.clear();
    std::filesystem::remove_all(assets_);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // world reads it. Writing an existing path replaces it, which must happen before the peer that
  // needs it loads.
  void write(const std::string& rel, const std::string& text) { std::ofstream(assets_ / rel) << text; }

  // A peer in the menu scene; `ip` is its --ip (a client sends from it).
  World& makePeer(int peer, const std::string& ip) {
    WorldConfig c;
    c.peer = peer;
    c.seed = static_cast<std::uint64_t>(peer);
    c.assetsDir = assets_.string();
    c.registry = &registry_;
    c.logSink = sink_;
    c.settings["ip"] = ip;
    auto w = std::make_unique<World>(std::move(c));
    w->service<Console>();
    w->service<NetworkSystem>();
    EXPECT_TRUE(w->loadSceneNow("menu"));
    worlds_.push_back(std::move(w));
    // The reference stays valid as more peers are added: `worlds_` may move its pointers, but not
    // the worlds they own.
    return *worlds_.back();
  }
  static Administrador& manager(World& w) { return *w.findObjectOfType<Administrador>(true); }
  static NetworkSystem& net(World& w) { return w.service<NetworkSystem>(); }
  static NetJournal& journal(World& w) { return kNetJournal(w); }

  // Steps every live world (skipping `frozen`) until `done`, for at most `limitMs` of real time.
  bool pump(const std::function<bool()>& done, std::uint64_t limitMs = 20000) {
    // `done` is asked before each round, so a condition that already holds steps nothing. The
    // limit is real time, while each round moves the worlds by 1/60 s and sleeps only 0.5 ms.
    const std::uint64_t end = net::test::steadyNowMs() + limitMs;
    while (!done()) {
      if (net::test::steadyNowMs() > end) return false;
      for (auto& w : worlds_)
        if (!frozen_.count(w.get())) w->step(1.0f / 60);
      usleep(500);
    }
    return true;
  }
  // Runs a fixed number of frames without a condition, which gives unwanted messages time to
  // arrive before a test asserts that there were none. 60 frames are one simulated second.
  void settle(int frames = 10) {
    for (int i = 0; i < frames; ++i) {
      for (auto& w : worlds_)
        if (!frozen_.count(w.get())) w->step(1.0f / 60);
      usleep(500);
    }
  }

  // Host on 127.0.0.1, clients on 127.0.0.2 and 127.0.0.3, every player object everywhere.
  void hostAndTwoClients() {
    host_ = &makePeer(1, "127.0.0.1");
    ASSERT_TRUE(manager(*host_).startHost());
    // Waiting for the host's own player gives it the first id. The two clients then join together,
    // so tests ask `localPlayer` for their ids instead of assuming an order.
    ASSERT_TRUE(pump([&] { return players(*host_).size() == 1; }));
    a_ = &join(2, "127.0.0.2");
    b_ = &join(3, "127.0.0.3");
    ASSERT_TRUE(pump([&] { return players(*host_).size() == 3 && players(*a_).size() == 3 && players(*b_).size() == 3; }));
  }
  // Success here only means that the attempt has begun; the connection itself is made while the
  // worlds are pumped.
  World& join(int peer, const std::string& ip) {
    World& w = makePeer(peer, ip);
    EXPECT_TRUE(manager(w).startClient());
    return w;
  }

  // Bots and turrets carry a `Jugador` too, so `isPlayer` filters them out, and id 0 marks an
  // object that is not spawned.
  static std::vector<Jugador*> players(World& w) {
    std::vector<Jugador*> out;
    for (auto* j : w.findObjectsOfType<Jugador>())
      if (j->netId() != 0 && j->identity()->isPlayer()) out.push_back(j);
    return out;
  }
  static Jugador* localPlayer(World& w) {
    for (auto* j : players(w))
      if (j->isLocalPlayer()) return j;
    return nullptr;
  }
  // An object has the same id on every peer, so an id read in one world finds its copy in another.
  // Null means that this world does not have it, or not yet.
  static Jugador* byNetId(World& w, std::uint32_t netId) {
    auto* id = net(w).find(netId);
    return id ? id->gameObject().getComponent<Jugador>() : nullptr;
  }
  // Searches the log of all worlds together: when both clients report the same problem, the result
  // has two lines.
  std::vector<std::string> logged(const std::string& part) const {
    std::vector<std::string> out;
    for (auto& l : sink_->lines)
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }

  struct Sink : LogSink {
    // Copies the text, because a view need not outlive the call.
    void write(std::string_view l) override { lines.emplace_back(l); }
    std::vector<std::string> lines;
  };

  std::filesystem::path assets_;
  ComponentRegistry registry_;
  std::shared_ptr<Sink> sink_ = std::make_shared<Sink>();
  // Declared after the registry, to which the worlds hold a plain pointer, so that they are
  // destroyed before it.
  std::vector<std::unique_ptr<World>> worlds_;
  // Worlds that `pump` and `settle` do not step. They send no goodbye, so to the other peers they
  // look like a machine that fell silent.
  std::set<World*> frozen_;
  std::uint16_t port_ = 0;
  World* host_ = nullptr;
  World* a_ = nullptr;
  World* b_ = nullptr;
};

}  // namespace rf::test
