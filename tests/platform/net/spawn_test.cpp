// Spawning as every peer sees it: a client's scene objects wake only with their spawn, message
// indices come from the data, and a throwing start callback stays with its component.
#include "multipeer_fixture.hpp"

using namespace rf;
using namespace rf::test;

namespace {

// A scene object whose server sets its state when it spawns.
class Torreta : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "Torreta";
  // The default differs from the 37 the server sets, so a client whose Start reports 37 must have
  // received the state first.
  int vida = 100;
  static void describe(TypeBuilder<Torreta>& b) {
    b.inherit<NetworkBehaviour>();
    NetTable(b).syncVar("vida", &Torreta::vida);
  }
  void OnStartServer() override { setSyncVar(&Torreta::vida, 37); }
  void Awake() override { note("Awake"); }
  void Start() override {
    note("Start net=" + std::to_string(netId()) + " vida=" + std::to_string(vida) +
         (isServer() ? " server" : "") + (isClient() ? " client" : ""));
  }
  // Lines begin with the object's name, which is what the first test filters on.
  void note(const std::string& s) { kNetJournal(world()).lines.push_back(gameObject().name() + " " + s); }
};

// Several of one class on one object, told apart by a field.
class Canion : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "Canion";
  // Comes from the scene data and goes into each journal line, so a call that lands on the wrong
  // one of two Canions can be seen.
  std::string nombre;
  static void describe(TypeBuilder<Canion>& b) {
    b.inherit<NetworkBehaviour>();
    b.field("nombre", &Canion::nombre);
    NetTable(b).clientCall("RpcDisparar", &Canion::RpcDisparar);
  }
  void RpcDisparar(std::int32_t n) { note("RpcDisparar " + std::to_string(n)); }
  void OnStartServer() override { note("OnStartServer"); }
  void OnStartClient() override { note("OnStartClient"); }
  void OnStartAuthority() override { note("OnStartAuthority"); }
  void note(const std::string& s) { kNetJournal(world()).lines.push_back(s + " on " + nombre); }
};

// Does nothing but take a place in the component list ahead of the Canions, so that removing it
// shifts theirs.
class Extra : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "Extra";
  static void describe(TypeBuilder<Extra>& b) { b.inherit<NetworkBehaviour>(); }
};

// Throws from all three start callbacks, with a different text in each so the log shows which one
// it was.
class Falla : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "Falla";
  static void describe(TypeBuilder<Falla>& b) { b.inherit<NetworkBehaviour>(); }
  void OnStartServer() override { throw std::runtime_error("servidor roto"); }
  void OnStartClient() override { throw std::runtime_error("cliente roto"); }
  void OnStartAuthority() override { throw std::runtime_error("autoridad rota"); }
};

class SpawnTest : public MultiPeerTest {
protected:
  void SetUp() override {
    MultiPeerTest::SetUp();
    // The scenes below name these classes by type, so they are registered before a test loads one.
    registry_.add<Torreta>().add<Canion>().add<Extra>().add<Falla>();
    write("scenes/torre.json", R"({"objects": [{"name": "torreta", "components": [
        {"type": "NetworkIdentity", "sceneId": 7}, {"type": "Torreta"}]}]})");
    // The order matters: Extra stands before both Canions, and these differ just in `nombre`.
    write("scenes/armas.json", R"({"objects": [{"name": "armas", "components": [
        {"type": "NetworkIdentity", "sceneId": 8}, {"type": "Extra"},
        {"type": "Canion", "nombre": "a"}, {"type": "Canion", "nombre": "b"}]}]})");
    // Falla stands ahead of "junto" on its object, and "sana" comes after "rota". A throw that
    // stopped the remaining components or objects would therefore leave journal lines missing.
    write("scenes/fallas.json", R"({"objects": [
        {"name": "rota", "components": [{"type": "NetworkIdentity", "sceneId": 1}, {"type": "Falla"},
                                        {"type": "Canion", "nombre": "junto"}]},
        {"name": "sana", "components": [{"type": "NetworkIdentity", "sceneId": 2},
                                        {"type": "Canion", "nombre": "despues"}]}]})");
  }
  // Finding the object isn't enough, since a client's copy exists from the moment the map loads.
  // It counts as spawned once its net id is no longer 0; until then the result is null.
  static NetworkIdentity* spawnedNamed(World& w, const char* name) {
    GameObject* go = w.findByPath(name);
    auto* id = go ? go->getComponent<NetworkIdentity>() : nullptr;
    return id && id->netId() != 0 ? id : nullptr;
  }
};

TEST_F(SpawnTest, AClientsSceneObjectStartsOnlyOnceItsSpawnGaveItIdAndState) {
  // A is there for the scene change; B joins a host already in the map.
  host_ = &makePeer(1, "127.0.0.1");
  ASSERT_TRUE(manager(*host_).startHost());
  ASSERT_TRUE(pump([&] { return localPlayer(*host_) != nullptr; }));
  a_ = &join(2, "127.0.0.2");
  ASSERT_TRUE(pump([&] { return players(*a_).size() == 2; }));
  manager(*host_).serverChangeScene("torre");
  ASSERT_TRUE(pump([&] { return spawnedNamed(*a_, "torreta") != nullptr; }));
  b_ = &join(3, "127.0.0.3");
  ASSERT_TRUE(pump([&] { return spawnedNamed(*b_, "torreta") != nullptr; }));
  settle();
  const std::string net = std::to_string(spawnedNamed(*host_, "torreta")->netId());
  // The host is server and client at once, yet Start must run a single time, with both roles
  // already set and the id and state in place.
  EXPECT_EQ(journal(*host_).count("torreta Start net=" + net + " vida=37 server client"), 1);
  for (World* w : {a_, b_}) {
    SCOPED_TRACE(w->peer());
    auto& l = journal(*w).lines;
    std::vector<std::string> torreta;
    std::copy_if(l.begin(), l.end(), std::back_inserter(torreta), [](auto& s) { return s.rfind("torreta ", 0) == 0; });
    // Comparing the whole list also rules out a second Awake or Start, and a Start that ran early
    // with net id 0 or vida 100. The id is the host's, so both clients must have been given the
    // same one.
    EXPECT_EQ(torreta, (std::vector<std::string>{"torreta Awake", "torreta Start net=" + net + " vida=37 client"}));
  }
}

// Holds host and client still in turn to open a gap between the client loading the map and
// receiving the spawn. A component is removed on the client in that gap, after which the two sides
// no longer have the same list.
TEST_F(SpawnTest, ACallReachesTheComponentItWasMeantForAfterAnotherWasRemovedBeforeTheSpawn) {
  host_ = &makePeer(1, "127.0.0.1");
  ASSERT_TRUE(manager(*host_).startHost());
  ASSERT_TRUE(pump([&] { return localPlayer(*host_) != nullptr; }));
  a_ = &join(2, "127.0.0.2");
  ASSERT_TRUE(pump([&] { return players(*a_).size() == 2; }));
  manager(*host_).serverChangeScene("armas");
  // The client is held back while the host changes scene and spawns its own copy.
  frozen_ = {a_};
  ASSERT_TRUE(pump([&] { return spawnedNamed(*host_, "armas") != nullptr; }));
  // The client loads the map and reports ready; before the spawn arrives, one component goes.
  frozen_ = {host_};
  ASSERT_TRUE(pump([&] { return a_->activeSceneName() == "armas"; }));
  // Steps the client directly, with the host still frozen, so it can go on from loading the map
  // without an answer coming back.
  a_->step(1.0f / 60);
  Extra* extra = a_->findObjectOfType<Extra>(true);
  ASSERT_TRUE(extra);
  // Gone at once, so the component is already missing when the spawn is handled.
  a_->destroyImmediate(extra);
  frozen_.clear();
  ASSERT_TRUE(pump([&] { return spawnedNamed(*a_, "armas") != nullptr; }));
  auto canions = spawnedNamed(*host_, "armas")->gameObject().getComponents<Canion>();
  ASSERT_EQ(canions.size(), 2u);
  canions[0]->clientCall(&Canion::RpcDisparar, 1);
  canions[1]->clientCall(&Canion::RpcDisparar, 2);
  ASSERT_TRUE(pump([&] { return journal(*a_).has("RpcDisparar 2"); }));
  EXPECT_TRUE(journal(*a_).has("RpcDisparar 1 on a"));
  EXPECT_TRUE(journal(*a_).has("RpcDisparar 2 on b"));
  // Counting places in the client's current list would go wrong here. The host has Extra 0, a 1, b
  // 2; after the removal the client has a 0, b 1, so a call for place 1 would land on b.
  EXPECT_FALSE(journal(*a_).has("RpcDisparar 1 on b"));
}

// Both the host and the client run callbacks that throw. The throw has to end as a log line naming
// the component and object, with the other components called and the other object spawned as
// usual.
TEST_F(SpawnTest, AThrowingStartCallbackIsLoggedForItsComponentAndEverythingElseSpawns) {
  host_ = &makePeer(1, "127.0.0.1");
  ASSERT_TRUE(manager(*host_).startHost());
  ASSERT_TRUE(pump([&] { return localPlayer(*host_) != nullptr; }));
  a_ = &join(2, "127.0.0.2");
  ASSERT_TRUE(pump([&] { return players(*a_).size() == 2; }));
  manager(*host_).serverChangeScene("fallas");
  ASSERT_TRUE(pump([&] { return spawnedNamed(*a_, "sana") && spawnedNamed(*a_, "rota"); }));
  EXPECT_TRUE(spawnedNamed(*host_, "sana"));
  // Its neighbour on the same object still hears its callbacks.
  for (World* w : {host_, a_}) {
    SCOPED_TRACE(w->peer());
    EXPECT_TRUE(journal(*w).has("OnStartClient on junto"));
    EXPECT_TRUE(journal(*w).has("OnStartClient on despues"));
  }
  EXPECT_TRUE(journal(*host_).has("OnStartServer on junto"));
  // OnStartServer runs on the host alone, so one line is expected; the client must not add
  // another.
  EXPECT_EQ(logged("exception in Falla.OnStartServer on 'rota': servidor roto").size(), 1u);
  EXPECT_EQ(logged("exception in Falla.OnStartClient on 'rota': cliente roto").size(), 2u);  // host, A
  // Authority handed to the client: the same on the client's side.
  ASSERT_TRUE(spawnedNamed(*host_, "rota")->assignClientAuthority(localPlayer(*a_)->identity()->ownerConnection()));
  ASSERT_TRUE(pump([&] { return journal(*a_).has("OnStartAuthority on junto"); }));
  // Exactly one, from the client that was given authority; the host logs none for this callback.
  EXPECT_EQ(logged("exception in Falla.OnStartAuthority on 'rota': autoridad rota").size(), 1u);
  // The client is still in Client mode, so the exceptions didn't cost it the session.
  EXPECT_EQ(net(*a_).mode(), NetworkSystem::Mode::Client);
}

}  // namespace
