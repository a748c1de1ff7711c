// A host and two clients over ENet on loopback: spawning and late join, commands and the
// ownership check, client calls, synchronised variables, authority, scene changes, and losses.
#include "multipeer_fixture.hpp"
#include "platform/net/network_discovery.hpp"

#include <set>

using namespace rf;
using namespace rf::test;

namespace {

std::set<std::uint32_t> netIds(World& w) {
  std::set<std::uint32_t> ids;
  for (auto* id : w.service<NetworkSystem>().spawned()) ids.insert(id->netId());
  return ids;
}

TEST_F(MultiPeerTest, EveryPeerHasEveryPlayerOnceWithTheSameIdsAndOneLocalPlayer) {
  hostAndTwoClients();
  for (World* w : {host_, a_, b_}) {
    SCOPED_TRACE(w->peer());
    EXPECT_EQ(netIds(*w), (std::set<std::uint32_t>{1, 2, 3}));
    int local = 0;
    for (auto* p : players(*w)) {
      EXPECT_EQ(p->gameObject().name(), "player(Clone)");
      EXPECT_TRUE(p->gameObject().persistent());
      local += p->isLocalPlayer();
    }
    EXPECT_EQ(local, 1);
    ASSERT_TRUE(localPlayer(*w));
    EXPECT_TRUE(localPlayer(*w)->isOwned());
    EXPECT_EQ(w->activeSceneName(), "salaEspera");
  }
  EXPECT_TRUE(localPlayer(*host_)->isServer() && localPlayer(*host_)->isClient());
  EXPECT_FALSE(localPlayer(*a_)->isServer());
  // Connection 0 is the host's own; remote ones come after it.
  EXPECT_EQ(localPlayer(*host_)->identity()->ownerConnection(), 0u);
  EXPECT_TRUE(journal(*host_).has("OnServerConnect 0"));
  EXPECT_TRUE(journal(*a_).has("OnClientConnect"));
  EXPECT_EQ(journal(*a_).count("OnStartLocalPlayer on " + std::to_string(localPlayer(*a_)->netId())), 1);
}

TEST_F(MultiPeerTest, ALateJoinerGetsTheStateAsItIsWithoutHooks) {
  host_ = &makePeer(1, "127.0.0.1");
  ASSERT_TRUE(manager(*host_).startHost());
  ASSERT_TRUE(pump([&] { return localPlayer(*host_) != nullptr; }));
  Jugador* hostPlayer = localPlayer(*host_);
  hostPlayer->setSyncVar(&Jugador::puntos, 12);
  hostPlayer->setSyncVar(&Jugador::duenio, 7u);
  EXPECT_TRUE(journal(*host_).has("OnPuntos 12"));  // the host's hook runs at write time
  GameObject* bot = host_->instantiate(host_->loadTemplate("bot"), Vec3(1, 2, 3), Quat(1, 0, 0, 0));
  ASSERT_TRUE(net(*host_).spawn(*bot));
  settle();
  a_ = &join(2, "127.0.0.2");
  ASSERT_TRUE(pump([&] { return netIds(*a_).size() == 3; }));
  Jugador* copy = byNetId(*a_, hostPlayer->netId());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->puntos, 12);
  EXPECT_EQ(copy->duenio, 7u);
  EXPECT_FALSE(journal(*a_).has("OnPuntos"));
  EXPECT_FALSE(journal(*a_).has("OnDuenio"));
  Jugador* botCopy = byNetId(*a_, bot->getComponent<NetworkIdentity>()->netId());
  ASSERT_TRUE(botCopy);
  EXPECT_EQ(botCopy->gameObject().name(), "bot(Clone)");
  EXPECT_NEAR(botCopy->transform().position().y, 2.0f, 1e-4f);
  EXPECT_FALSE(botCopy->isOwned());
  // The server's destroy reaches the clients; a late message for the gone id is dropped.
  const std::uint32_t botId = botCopy->netId();
  host_->destroy(bot);
  ASSERT_TRUE(pump([&] { return !byNetId(*a_, botId); }));
  settle();
  EXPECT_EQ(a_->find("bot(Clone)"), nullptr);
}

TEST_F(MultiPeerTest, APeerOfAnotherVersionIsRefusedOverEnet) {
  host_ = &makePeer(1, "127.0.0.1");
  ASSERT_TRUE(manager(*host_).startHost());
  net::EnetTransport transport;
  std::vector<std::string> lines;
  net::Session other(transport, [&](const std::string& l) { lines.push_back(l); });
  other.setProtocolVersion(net::kProtocolVersion + 1);
  struct Events : net::SessionEvents {
    net::NetError error = net::NetError::None;
    bool closed = false;
    void onPeerReady(net::ConnectionId) override {}
    void onPeerClosed(net::ConnectionId, net::NetError e, bool) override { error = e, closed = true; }
    bool onMessage(net::ConnectionId, std::uint8_t, net::ByteReader&) override { return true; }
  } events;
  std::string error;
  ASSERT_TRUE(other.startClient({"127.0.0.1", port_}, {"127.0.0.9", 0}, error)) << error;
  ASSERT_TRUE(pump([&] {
    other.poll(events);
    other.flush();
    return events.closed;
  }));
  EXPECT_EQ(events.error, net::NetError::VersionMismatch);
  EXPECT_FALSE(logged("Refused connection").empty());
  EXPECT_EQ(players(*host_).size(), 1u);
}

TEST_F(MultiPeerTest, CommandsGoOnlyThroughOwnedObjectsAndClientCallsReachEveryClientOnce) {
  hostAndTwoClients();
  Jugador* mine = localPlayer(*a_);
  const std::uint32_t aId = mine->netId(), bId = localPlayer(*b_)->netId();
  mine->command(&Jugador::CmdDecir, 7, std::string("hola"));
  const std::string rpc = "RpcDecir 7 hola on " + std::to_string(aId);
  ASSERT_TRUE(pump([&] { return journal(*host_).has(rpc) && journal(*a_).has(rpc) && journal(*b_).has(rpc); }));
  // A command on someone else's player object is dropped at the server, with one log line.
  byNetId(*a_, bId)->command(&Jugador::CmdDecir, 8, std::string("intruso"));
  ASSERT_TRUE(pump([&] { return !logged("dropped CmdDecir").empty(); }));
  // The host itself may command any object, at once.
  byNetId(*host_, bId)->command(&Jugador::CmdDecir, 9, std::string("reloj"));
  EXPECT_TRUE(journal(*host_).has("RpcDecir 9 reloj on " + std::to_string(bId)));
  const std::string last = "RpcDecir 9 reloj on " + std::to_string(bId);
  ASSERT_TRUE(pump([&] { return journal(*a_).has(last) && journal(*b_).has(last); }));
  // The host's own run of a client call leaves a temporary argument intact for the wire.
  byNetId(*host_, bId)->clientCall(&Jugador::RpcDecir, 10, std::string("eco"));
  const std::string eco = "RpcDecir 10 eco on " + std::to_string(bId);
  ASSERT_TRUE(pump([&] { return journal(*a_).has(eco) && journal(*b_).has(eco); }));
  // A call the host makes while running another reaches every peer after the one it ran in.
  byNetId(*host_, bId)->clientCall(&Jugador::RpcDecir, 20, std::string("anida"));
  const std::string outer = "RpcDecir 20 anida on " + std::to_string(bId);
  const std::string inner = "RpcDecir 21 anidada on " + std::to_string(bId);
  ASSERT_TRUE(pump([&] { return journal(*a_).has(inner) && journal(*b_).has(inner); }));
  for (World* w : {host_, a_, b_}) {
    const auto& l = journal(*w).lines;
    const auto o = std::find(l.begin(), l.end(), outer), i = std::find(l.begin(), l.end(), inner);
    ASSERT_TRUE(o != l.end() && i != l.end()) << w->peer();
    EXPECT_LT(o - l.begin(), i - l.begin()) << w->peer();
  }
  settle();
  for (World* w : {host_, a_, b_}) {
    EXPECT_EQ(journal(*w).count(rpc), 1) << w->peer();
    EXPECT_FALSE(journal(*w).has("intruso")) << w->peer();
  }
  EXPECT_EQ(logged("dropped CmdDecir").size(), 1u);
}

TEST_F(MultiPeerTest, AThrowingHandlerIsReportedAndTheConnectionGoesOn) {
  hostAndTwoClients();
  Jugador* mine = localPlayer(*a_);
  mine->command(&Jugador::CmdDecir, 1, std::string("falla"));
  mine->command(&Jugador::CmdDecir, 2, std::string("sigue"));
  const std::string next = "RpcDecir 2 sigue on " + std::to_string(mine->netId());
  ASSERT_TRUE(pump([&] { return journal(*a_).has(next) && journal(*b_).has(next); }));
  EXPECT_FALSE(logged("RpcDecir falla").empty());
  EXPECT_EQ(net(*b_).mode(), NetworkSystem::Mode::Client);
}

TEST_F(MultiPeerTest, HooksRunAtWriteTimeOnTheHostAndInDeclarationOrderOnClients) {
  hostAndTwoClients();
  Jugador* p = byNetId(*host_, localPlayer(*a_)->netId());
  const std::string on = " on " + std::to_string(p->netId());
  // Written in the order duenio, equipado, puntos within one frame.
  p->setSyncVar(&Jugador::duenio, 3u);
  p->setSyncVar(&Jugador::equipado, true);
  p->setSyncVar(&Jugador::puntos, 40);
  std::vector<std::string> hostOrder(journal(*host_).lines.end() - 3, journal(*host_).lines.end());
  EXPECT_EQ(hostOrder, (std::vector<std::string>{"OnDuenio 3" + on, "OnEquipado 1" + on, "OnPuntos 40" + on}));
  ASSERT_TRUE(pump([&] { return journal(*b_).has("OnDuenio 3" + on) && journal(*a_).has("OnDuenio 3" + on); }));
  for (World* w : {a_, b_}) {
    auto& l = journal(*w).lines;
    auto at = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) - l.begin(); };
    EXPECT_LT(at("OnPuntos 40" + on), at("OnEquipado 1" + on));
    EXPECT_LT(at("OnEquipado 1" + on), at("OnDuenio 3" + on));
    EXPECT_EQ(byNetId(*w, p->netId())->puntos, 40);
  }
  // A client's own write stays local.
  localPlayer(*b_)->setSyncVar(&Jugador::puntos, 99);
  settle();
  EXPECT_NE(byNetId(*host_, localPlayer(*b_)->netId())->puntos, 99);
}

TEST_F(MultiPeerTest, StateOfSeveralObjectsArrivesInObjectOrderAndAnObjectGoneBeforeTheTickSendsNone) {
  host_ = &makePeer(1, "127.0.0.1");
  ASSERT_TRUE(manager(*host_).startHost());
  ASSERT_TRUE(pump([&] { return localPlayer(*host_) != nullptr; }));
  a_ = &join(2, "127.0.0.2");
  std::vector<Jugador*> bots;
  for (int i = 0; i < 3; ++i) {
    GameObject* go = host_->instantiate(host_->loadTemplate("bot"), Vec3(i, 0, 0), Quat(1, 0, 0, 0));
    ASSERT_TRUE(net(*host_).spawn(*go));
    bots.push_back(go->getComponent<Jugador>());
  }
  ASSERT_TRUE(pump([&] { return netIds(*a_).size() == 5; }));
  auto line = [](int v, Jugador* j) { return "OnPuntos " + std::to_string(v) + " on " + std::to_string(j->netId()); };
  const std::string first = line(10, bots[0]), last = line(30, bots[2]), gone = line(20, bots[1]);
  // Written last object first, all in one frame; the middle one is gone before the send.
  bots[2]->setSyncVar(&Jugador::puntos, 30);
  bots[1]->setSyncVar(&Jugador::puntos, 20);
  bots[0]->setSyncVar(&Jugador::puntos, 10);
  host_->destroyImmediate(&bots[1]->gameObject());
  ASSERT_TRUE(pump([&] { return journal(*a_).has(first) && journal(*a_).has(last); }));
  settle();
  auto& l = journal(*a_).lines;
  auto at = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) - l.begin(); };
  EXPECT_LT(at(first), at(last));
  EXPECT_FALSE(journal(*a_).has(gone));
  // A later write still goes out: what was sent is no longer pending.
  bots[0]->setSyncVar(&Jugador::puntos, 11);
  EXPECT_TRUE(pump([&] { return journal(*a_).has(line(11, bots[0])); }));
}

TEST_F(MultiPeerTest, AuthorityIsHandedOverAndBack) {
  hostAndTwoClients();
  GameObject* bot = host_->instantiate(host_->loadTemplate("bot"));
  ASSERT_TRUE(net(*host_).spawn(*bot));
  auto* id = bot->getComponent<NetworkIdentity>();
  const std::uint32_t botId = id->netId();
  ASSERT_TRUE(pump([&] { return byNetId(*a_, botId) && byNetId(*b_, botId); }));
  const std::uint32_t aConnection = byNetId(*host_, localPlayer(*a_)->netId())->identity()->ownerConnection();
  ASSERT_TRUE(id->assignClientAuthority(aConnection));
  ASSERT_TRUE(pump([&] { return byNetId(*a_, botId)->isOwned(); }));
  EXPECT_TRUE(journal(*a_).has("OnStartAuthority on " + std::to_string(botId)));
  byNetId(*a_, botId)->command(&Jugador::CmdDecir, 1, std::string("conduce"));
  byNetId(*b_, botId)->command(&Jugador::CmdDecir, 2, std::string("no"));
  ASSERT_TRUE(pump([&] { return journal(*host_).has("RpcDecir 1 conduce"); }));
  id->removeClientAuthority();
  ASSERT_TRUE(pump([&] { return !byNetId(*a_, botId)->isOwned(); }));
  // An old driver's late command is dropped quietly.
  byNetId(*a_, botId)->command(&Jugador::CmdDecir, 3, std::string("tarde"));
  ASSERT_TRUE(pump([&] { return logged("dropped CmdDecir").size() >= 2; }));
  settle();
  EXPECT_FALSE(journal(*host_).has("RpcDecir 2 no"));
  EXPECT_FALSE(journal(*host_).has("tarde"));
}

TEST_F(MultiPeerTest, SceneChangeKeepsPlayersAndMatchesSceneObjects) {
  hostAndTwoClients();
  GameObject* bot = host_->instantiate(host_->loadTemplate("bot"));
  ASSERT_TRUE(net(*host_).spawn(*bot));
  const std::uint32_t botId = bot->getComponent<NetworkIdentity>()->netId();
  ASSERT_TRUE(pump([&] { return byNetId(*b_, botId) != nullptr; }));
  const std::set<std::uint32_t> playersBefore = {1, 2, 3};
  const int startsBefore = static_cast<int>(std::count_if(journal(*a_).lines.begin(), journal(*a_).lines.end(),
                                                         [](auto& l) { return l.rfind("Start player", 0) == 0; }));
  manager(*host_).serverChangeScene("mapa");
  auto torreta = [](World& w) -> NetworkIdentity* {
    GameObject* go = w.find("torreta");
    auto* id = go ? go->getComponent<NetworkIdentity>() : nullptr;
    return id && id->netId() != 0 ? id : nullptr;
  };
  ASSERT_TRUE(pump([&] { return torreta(*host_) && torreta(*a_) && torreta(*b_); }));
  for (World* w : {host_, a_, b_}) {
    SCOPED_TRACE(w->peer());
    EXPECT_EQ(w->activeSceneName(), "mapa");
    EXPECT_EQ(torreta(*w)->netId(), torreta(*host_)->netId());
    std::set<std::uint32_t> ps;
    for (auto* p : players(*w)) ps.insert(p->netId());
    EXPECT_EQ(ps, playersBefore);
    EXPECT_FALSE(net(*w).find(botId));  // the waiting room's bot went with its scene
  }
  EXPECT_FALSE(torreta(*a_)->isServer());
  EXPECT_TRUE(torreta(*host_)->isServer());
  settle();
  const int startsAfter = static_cast<int>(std::count_if(journal(*a_).lines.begin(), journal(*a_).lines.end(),
                                                        [](auto& l) { return l.rfind("Start player", 0) == 0; }));
  EXPECT_EQ(startsAfter, startsBefore);  // player objects are not started again
  // Client calls reach the scene object on every peer.
  auto* t = torreta(*host_)->gameObject().getComponent<Jugador>();
  t->command(&Jugador::CmdDecir, 4, std::string("gira"));
  const std::string rpc = "RpcDecir 4 gira on " + std::to_string(t->netId());
  ASSERT_TRUE(pump([&] { return journal(*a_).has(rpc) && journal(*b_).has(rpc); }));
}

// A call the server makes right after changing scene reaches each client in the new scene, even
// when both arrive in one read: a call may name an object of that scene.
TEST_F(MultiPeerTest, ACallMadeJustAfterASceneChangeFindsTheNewSceneOnEveryClient) {
  hostAndTwoClients();
  Jugador* suyo = byNetId(*host_, localPlayer(*a_)->netId());
  ASSERT_NE(suyo, nullptr);
  frozen_ = {a_, b_};
  manager(*host_).serverChangeScene("mapa");
  suyo->clientCall(&Jugador::RpcDecir, 9, std::string("escena"));
  settle(2);
  frozen_.clear();
  const std::string rpc = "RpcDecir 9 escena on " + std::to_string(suyo->netId()) + " in mapa";
  ASSERT_TRUE(pump([&] { return journal(*a_).has(rpc) && journal(*b_).has(rpc); }));
  for (World* w : {a_, b_}) EXPECT_FALSE(journal(*w).has("RpcDecir 9 escena on " + std::to_string(suyo->netId()) + " in menu"));
}

// A scene file that is there but will not load: each client says so and leaves; the host goes on.
TEST_F(MultiPeerTest, AServerSceneThatWillNotLoadEndsTheClientsConnectionWithAMessage) {
  hostAndTwoClients();
  write("scenes/rota.json", R"({"objects": [{"name": "x", "components": [{"type": "NoSuchType"}]}]})");
  manager(*host_).serverChangeScene("rota");
  ASSERT_TRUE(pump([&] { return journal(*a_).has("OnClientDisconnect") && journal(*b_).has("OnClientDisconnect"); }));
  EXPECT_EQ(logged("the server's scene 'rota' did not load here").size(), 2u);
  settle();
  EXPECT_EQ(net(*host_).mode(), NetworkSystem::Mode::Host);
}

TEST_F(MultiPeerTest, AClientStillReadyForTheLastSceneGetsTheNextScenesObjects) {
  hostAndTwoClients();
  auto spawnedIn = [](World& w, const char* name) {
    GameObject* go = w.find(name);
    return go && go->getComponent<NetworkIdentity>()->netId() != 0;
  };
  manager(*host_).serverChangeScene("mapa");
  frozen_ = {a_, b_};
  ASSERT_TRUE(pump([&] { return host_->activeSceneName() == "mapa"; }));
  // A loads "mapa" and reports ready; before the host hears it, the host moves on.
  frozen_ = {host_, b_};
  ASSERT_TRUE(pump([&] { return a_->activeSceneName() == "mapa"; }));
  a_->step(1.0f / 60);
  manager(*host_).serverChangeScene("mapa2");
  frozen_.clear();
  ASSERT_TRUE(pump([&] { return spawnedIn(*a_, "dragon") && spawnedIn(*b_, "dragon"); }));
  EXPECT_EQ(players(*a_).size(), 3u);
}

TEST_F(MultiPeerTest, TransformsFollowTheirAuthority) {
  hostAndTwoClients();
  Jugador* mine = localPlayer(*a_);
  const std::uint32_t id = mine->netId();
  mine->transform().setPositionAndRotation(Vec3(4, 0, -2), glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
  auto near = [&](World& w) {
    Jugador* c = byNetId(w, id);
    return c && glm::distance(c->transform().position(), Vec3(4, 0, -2)) < 0.01f;
  };
  ASSERT_TRUE(pump([&] { return near(*host_) && near(*b_); }));
  EXPECT_GT(std::abs(glm::dot(byNetId(*b_, id)->transform().rotation(),
                              glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)))), 0.9999f);
  // A jump (a respawn) is shown as a jump, not as a flight across the map.
  mine->transform().setPosition(Vec3(40, 0, -2));
  bool seenHalfway = false;
  ASSERT_TRUE(pump([&] {
    const float x = byNetId(*b_, id)->transform().position().x;
    seenHalfway = seenHalfway || (x > 4.5f && x < 39.5f);
    return x > 39.99f;
  }));
  EXPECT_FALSE(seenHalfway);
  mine->transform().setPosition(Vec3(4, 0, -2));
  ASSERT_TRUE(pump([&] { return near(*host_) && near(*b_); }));
  // Nobody else can move it: what B does to its copy never reaches the host, while what A does
  // next still does (so the silence is not just a quiet network).
  byNetId(*b_, id)->transform().setPosition(Vec3(50, 0, 0));
  bool movidoPorB = false;
  settle(30);
  mine->transform().setPosition(Vec3(6, 0, -2));
  ASSERT_TRUE(pump([&] {
    const Vec3 p = byNetId(*host_, id)->transform().position();
    movidoPorB = movidoPorB || p.x > 45;
    return glm::distance(p, Vec3(6, 0, -2)) < 0.01f &&
           glm::distance(byNetId(*b_, id)->transform().position(), Vec3(6, 0, -2)) < 0.01f;
  }));
  EXPECT_FALSE(movidoPorB);
  // A server-moved bot reaches the clients.
  GameObject* bot = host_->instantiate(host_->loadTemplate("bot"));
  ASSERT_TRUE(net(*host_).spawn(*bot));
  const std::uint32_t botId = bot->getComponent<NetworkIdentity>()->netId();
  bot->transform().setPosition(Vec3(-3, 1, 8));
  ASSERT_TRUE(pump([&] {
    Jugador* c = byNetId(*b_, botId);
    return c && glm::distance(c->transform().position(), Vec3(-3, 1, 8)) < 0.01f;
  }));
}

TEST_F(MultiPeerTest, AClientHearsEveryMovingPlayerInOneMessagePerSendTickAndNothingOfWhatStandsStill) {
  hostAndTwoClients();
  Jugador* hostPlayer = localPlayer(*host_);
  Jugador* aPlayer = localPlayer(*a_);
  settle(60);  // past the resend that follows the spawn poses
  struct Heard {
    std::uint64_t datagrams, messages;
  };
  auto heard = [&] { return Heard{net(*b_).datagrams().received, net(*b_).stats().messagesReceived}; };
  const Heard still0 = heard();
  settle(60);
  const Heard still1 = heard();
  EXPECT_EQ(still1.messages - still0.messages, 0u) << "poses that did not change were sent";
  // The host's player and A's (relayed by the host) move every frame: B gets both together.
  constexpr int kFrames = 120;
  constexpr double kTicks = kFrames / (60 * NetworkSystem::kSendInterval);
  for (int i = 1; i <= kFrames; ++i) {
    hostPlayer->transform().setPosition(Vec3(0.02f * i, 0, 1));
    aPlayer->transform().setPosition(Vec3(-0.02f * i, 0, -1));
    settle(1);
  }
  const Heard moving = heard();
  EXPECT_NEAR(static_cast<double>(moving.messages - still1.messages), kTicks, 2);
  // The transport's own keep-alives may add one or two.
  EXPECT_NEAR(static_cast<double>(moving.datagrams - still1.datagrams), kTicks, 3);
  ASSERT_TRUE(pump([&] {
    return glm::distance(byNetId(*b_, hostPlayer->netId())->transform().position(), Vec3(2.4f, 0, 1)) < 0.01f &&
           glm::distance(byNetId(*b_, aPlayer->netId())->transform().position(), Vec3(-2.4f, 0, -1)) < 0.01f;
  }));
}

TEST_F(MultiPeerTest, WhatAHostSaidJustBeforeStoppingStillReachesItsClients) {
  hostAndTwoClients();
  Jugador* hostPlayer = localPlayer(*host_);
  const std::string said = "RpcDecir 41 adios on " + std::to_string(hostPlayer->netId());
  settle();
  // The close follows right behind the last messages, in the same instant.
  hostPlayer->clientCall(&Jugador::RpcDecir, 41, std::string("adios"));
  manager(*host_).stopHost();
  frozen_.insert(host_);
  ASSERT_TRUE(pump([&] { return journal(*a_).has("OnClientDisconnect") && journal(*b_).has("OnClientDisconnect"); }));
  for (World* w : {a_, b_}) EXPECT_TRUE(journal(*w).has(said)) << w->peer();
}

TEST_F(MultiPeerTest, LeavingAndLosingAreSeenOnBothSides) {
  hostAndTwoClients();
  const std::uint32_t aPlayer = localPlayer(*a_)->netId();
  // A leaves on its own: no error; its player object disappears everywhere.
  manager(*a_).stopClient();
  ASSERT_TRUE(pump([&] { return !byNetId(*host_, aPlayer) && !byNetId(*b_, aPlayer); }));
  EXPECT_TRUE(journal(*host_).has("OnServerDisconnect"));
  ASSERT_TRUE(pump([&] { return a_->activeSceneName() == "menu"; }));
  EXPECT_TRUE(net(*a_).spawned().empty());
  // The host falls silent: B loses it with an error, and goes back to the menu.
  frozen_.insert(host_);
  ASSERT_TRUE(pump([&] { return journal(*b_).has("OnClientDisconnect"); }, 10000));
  EXPECT_TRUE(journal(*b_).has("OnClientDisconnect Timeout"));
  ASSERT_TRUE(pump([&] { return b_->activeSceneName() == "menu"; }));
  EXPECT_TRUE(players(*b_).empty());
}

TEST_F(MultiPeerTest, AClientThatVanishesIsDroppedByTheHost) {
  hostAndTwoClients();
  const std::uint32_t bPlayer = localPlayer(*b_)->netId();
  frozen_.insert(b_);
  ASSERT_TRUE(pump([&] { return !byNetId(*host_, bPlayer) && !byNetId(*a_, bPlayer); }, 10000));
  EXPECT_FALSE(logged("Timeout").empty());
}

// What the other peer does while this world is held up: the pump steps one world at a time,
// and the fault only shows while the other side keeps running.
struct MeanwhileElsewhere {
  std::function<void()> step;
};
inline const PerWorld<MeanwhileElsewhere> kMeanwhile;

// Stands in for a big map's navigation build: its Awake holds the frame for longer than the
// silence timeout, on the server or on the client as `onServer` says.
class Atasco : public Component {
public:
  static constexpr const char* kTypeName = "Atasco";
  bool onServer = false;
  static void describe(TypeBuilder<Atasco>& b) { b.field("onServer", &Atasco::onServer); }
  void Awake() override {
    if (world().service<NetworkSystem>().isServer() != onServer) return;
    const std::uint64_t until = net::test::steadyNowMs() + 2500;
    while (net::test::steadyNowMs() < until) {
      if (auto& step = kMeanwhile(world()).step) step();
      usleep(500);
    }
  }
};

struct SlowLoadCase {
  const char* name;
  bool stallOnServer;
};

class SlowSceneLoadTest : public MultiPeerTest, public ::testing::WithParamInterface<SlowLoadCase> {};

// The slow side is dropped by neither peer while the scene changes; once both are in the new
// scene the usual silence limit is back, so the side that then goes silent is dropped again.
TEST_P(SlowSceneLoadTest, PeersStayConnectedThroughASlowLoadAndTheUsualLimitReturns) {
  registry_.add<Atasco>();
  write("scenes/menu.json", R"({"objects": [{"name": "AdministradorRed", "components": [
      {"type": "Administrador", "networkAddress": "127.0.0.61", "networkPort": )" + std::to_string(port_) +
                                R"(, "playerPrefab": "player", "maxConnections": 4}]}]})");
  write("scenes/lento.json", std::string(R"({"objects": [{"name": "torreta", "components": [
      {"type": "NetworkIdentity", "sceneId": 7}, {"type": "Jugador"}]},
      {"name": "navegacion", "components": [{"type": "Atasco", "onServer": )") +
                                 (GetParam().stallOnServer ? "true" : "false") + "}]}]}");
  host_ = &makePeer(1, "127.0.0.61");
  ASSERT_TRUE(manager(*host_).startHost());
  a_ = &join(2, "127.0.0.62");
  ASSERT_TRUE(pump([&] { return players(*host_).size() == 2 && players(*a_).size() == 2; }));

  World& slow = GetParam().stallOnServer ? *host_ : *a_;
  World& other = GetParam().stallOnServer ? *a_ : *host_;
  kMeanwhile(slow).step = [&other] { other.step(1.0f / 60); };
  manager(*host_).serverChangeScene("lento");
  auto torreta = [](World& w) {
    GameObject* go = w.find("torreta");
    return go && go->getComponent<NetworkIdentity>()->netId() != 0;
  };
  ASSERT_TRUE(pump([&] { return torreta(*host_) && torreta(*a_); }, 30000));
  settle(30);
  EXPECT_EQ(host_->activeSceneName(), "lento");
  EXPECT_EQ(a_->activeSceneName(), "lento");
  EXPECT_FALSE(journal(*a_).has("OnClientDisconnect"));
  EXPECT_FALSE(journal(*host_).has("OnServerDisconnect"));
  EXPECT_EQ(players(*a_).size(), 2u);

  // Well under the widened limit: only the usual one can drop the silent side this soon.
  if (GetParam().stallOnServer) {
    frozen_.insert(a_);
    EXPECT_TRUE(pump([&] { return journal(*host_).has("OnServerDisconnect"); }, 8000));
  } else {
    frozen_.insert(host_);
    EXPECT_TRUE(pump([&] { return journal(*a_).has("OnClientDisconnect"); }, 8000));
    EXPECT_TRUE(journal(*a_).has("OnClientDisconnect Timeout"));
  }
}

INSTANTIATE_TEST_SUITE_P(Stall, SlowSceneLoadTest,
                         ::testing::Values(SlowLoadCase{"OnTheClient", false}, SlowLoadCase{"OnTheHost", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class Descubrimiento : public NetworkDiscovery {
public:
  static constexpr const char* kTypeName = "Descubrimiento";
  static void describe(TypeBuilder<Descubrimiento>& b) { b.inherit<NetworkDiscovery>(); }
  void OnReceivedBroadcast(const std::string& from, const std::string& data) override {
    kNetJournal(world()).lines.push_back("heard " + from + " " + data);
  }
};

TEST_F(MultiPeerTest, TheDiscoveryComponentAnnouncesAndHearsMatches) {
  World& hostWorld = makePeer(1, "127.0.0.1");
  World& seeker = makePeer(2, "127.0.0.2");
  auto* announce = hostWorld.createGameObject("discovery")->addComponent<Descubrimiento>();
  auto* listen = seeker.createGameObject("discovery")->addComponent<Descubrimiento>();
  listen->broadcastPort = 0;  // a free port, told to the host below
  ASSERT_TRUE(listen->startAsClient());
  announce->broadcastPort = listen->listenPort();
  announce->broadcastData = "sala";
  announce->broadcastInterval = 0.1f;
  ASSERT_TRUE(announce->startAsServer());
  ASSERT_TRUE(pump([&] { return journal(seeker).has("heard 127.0.0.1 sala"); }));
  announce->stopAsServer();
  listen->stopAsServer();  // a listener is left alone
  EXPECT_FALSE(announce->running());
  EXPECT_TRUE(listen->isClient());
}

TEST_F(MultiPeerTest, ConnectingToNobodyReportsTheError) {
  World& lone = makePeer(2, "127.0.0.2");
  ASSERT_TRUE(manager(lone).startClient());
  ASSERT_TRUE(pump([&] { return journal(lone).has("OnClientDisconnect"); }, 10000));
  EXPECT_TRUE(journal(lone).has("OnClientDisconnect ConnectFailed"));
  EXPECT_EQ(net(lone).mode(), NetworkSystem::Mode::Offline);
  // Bad addresses are refused up front.
  manager(lone).networkAddress = "no.such.host";
  EXPECT_FALSE(manager(lone).startClient());
}

TEST_F(MultiPeerTest, TheNetCommandPrintsRoleConnectionsAndObjects) {
  hostAndTwoClients();
  const std::size_t before = sink_->lines.size();
  ASSERT_TRUE(host_->service<Console>().execute("net"));
  std::string out;
  for (std::size_t i = before; i < sink_->lines.size(); ++i) out += sink_->lines[i] + "\n";
  EXPECT_NE(out.find("role host"), std::string::npos) << out;
  EXPECT_NE(out.find("port " + std::to_string(port_)), std::string::npos) << out;
  EXPECT_NE(out.find("127.0.0.2"), std::string::npos) << out;
  EXPECT_NE(out.find("127.0.0.3"), std::string::npos) << out;
  EXPECT_NE(out.find("object 1 player owner 0"), std::string::npos) << out;
  EXPECT_TRUE(a_->service<Console>().execute("netsim loss=5 delay=10"));
  EXPECT_EQ(net(*a_).faults().lossPercent, 5.0f);
  EXPECT_FALSE(a_->service<Console>().execute("netsim loss=500"));
}

}  // namespace
