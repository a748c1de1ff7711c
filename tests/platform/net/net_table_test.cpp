// The per-class message table: declaration order, inheritance, typed argument decoding and the
// values a peer must not be able to smuggle in.
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/net/network_behaviour.hpp"
#include "platform/net/network_identity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace rf;

namespace {

// Every handler appends its decoded arguments to heard, so a test can check which calls ran, with
// what values and in what order, from one list of strings.
class Vehiculo : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "Vehiculo";
  bool equipado = false;
  std::uint32_t idAutoridad = 0;
  std::vector<std::string> heard;
  static void describe(TypeBuilder<Vehiculo>& b) {
    b.inherit<NetworkBehaviour>();
    // The order of these calls fixes each entry's index, and the tests address entries by index:
    // CmdSoltar is commands[0], CmdAparecer commands[1], equipado syncVars[0]. Reordering them
    // breaks those tests.
    NetTable(b)
        .command("CmdSoltar", &Vehiculo::CmdSoltar)
        .command("CmdAparecer", &Vehiculo::CmdAparecer)
        .clientCall("RpcSoltar", &Vehiculo::RpcSoltar)
        .syncVar("equipado", &Vehiculo::equipado, &Vehiculo::OnEquip)
        .syncVar("idAutoridad", &Vehiculo::idAutoridad);
  }
  // quien may be null, because an id the receiver can't resolve decodes to a null reference, so
  // the name is read only after a check.
  void CmdSoltar(Ref<GameObject> quien, Vec3 donde, std::int32_t danio, std::string nombre) {
    heard.push_back("CmdSoltar " + std::string(quien ? quien->name() : "null") + " " +
                    std::to_string(donde.y) + " " + std::to_string(danio) + " " + nombre);
  }
  void CmdAparecer(Template t, Vec3) { heard.push_back("CmdAparecer " + t.name); }
  void RpcSoltar(Quat q, float f, bool b) {
    heard.push_back("RpcSoltar " + std::to_string(q.w) + " " + std::to_string(f) + (b ? " 1" : " 0"));
  }
  // Also records idAutoridad, which is declared after equipado, to show how far the state had been
  // read when the hook ran.
  void OnEquip(bool v) { heard.push_back(std::string("OnEquip ") + (v ? "1" : "0") + " id " + std::to_string(idAutoridad)); }
};

class Carro : public Vehiculo {
public:
  static constexpr const char* kTypeName = "Carro";
  float velocidad = 0;
  static void describe(TypeBuilder<Carro>& b) {
    b.inherit<Vehiculo>();
    // The table inherits separately from the type above. Vehiculo's two commands come first, so
    // CmdAudio lands at commands[2], and velocidad follows the two inherited variables at
    // syncVars[2].
    NetTable(b).inherit<Vehiculo>().command("CmdAudio", &Carro::CmdAudio).syncVar("velocidad", &Carro::velocidad);
  }
  void CmdAudio(float pitch) { heard.push_back("CmdAudio " + std::to_string(pitch)); }
};

// Stands in for a peer's object list. Id 0 means no object: netIdOf returns it for anything
// unregistered, and objectOf gives null for any id missing from the map.
struct Ids : net::NetIdResolver {
  std::map<std::uint32_t, GameObject*> objects;
  std::uint32_t netIdOf(const GameObject* go) const override {
    for (auto& [id, o] : objects)
      if (o == go) return id;
    return 0;
  }
  GameObject* objectOf(std::uint32_t id) const override {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
  }
};

class NetTableTest : public ::testing::Test {
protected:
  // Only the player object gets a network id, 7. The Carro itself has none, since the tests call
  // its table entries directly.
  NetTableTest() : world_(WorldConfig{}) {
    go_ = world_.createGameObject("Carro");
    carro_ = go_->addComponent<Carro>();
    ids_.objects[7] = world_.createGameObject("jugador(Clone)");
  }
  const net::NetClassTable& table() { return *carro_->table(); }
  // Plays the receiving side: decodes the written bytes and calls the handler on carro_. False
  // means the arguments were refused.
  bool invoke(const net::MessageDef& def, net::ByteWriter& w) {
    net::ByteReader r(w.data());
    return def.invoke(*carro_, r, ids_);
  }
  World world_;
  GameObject* go_;
  Carro* carro_;
  Ids ids_;
};

TEST_F(NetTableTest, DerivedClassesKeepTheirBaseEntriesFirst) {
  ASSERT_EQ(table().commands.size(), 3u);
  EXPECT_EQ(table().commands[0].name, "CmdSoltar");
  EXPECT_EQ(table().commands[2].name, "CmdAudio");
  ASSERT_EQ(table().syncVars.size(), 3u);
  EXPECT_EQ(table().syncVars[0].name, "equipado");
  EXPECT_EQ(table().syncVars[2].name, "velocidad");
  // The base's own table must still hold two commands; adding CmdAudio to the derived table must
  // not leak back into it.
  EXPECT_EQ(ComponentType::of<Vehiculo>().extension<net::NetClassTable>()->commands.size(), 2u);
}

TEST_F(NetTableTest, ArgumentsDecodeByTypeAndReferencesResolveByNetworkId) {
  net::ByteWriter w;
  // The arguments follow CmdSoltar's parameter order. The object travels as id 7 and is resolved
  // back to the same object on reading.
  net::encodeArgs(w, ids_, Ref<GameObject>(ids_.objects[7]), Vec3(0, 2.5f, 0), -40, std::string("AK"));
  ASSERT_TRUE(invoke(table().commands[0], w));
  net::ByteWriter unknown;
  unknown.varU32(99);  // an id this peer doesn't have reads as null
  unknown.vec3(Vec3(0));
  unknown.varI32(0);
  unknown.string("");
  ASSERT_TRUE(invoke(table().commands[0], unknown));
  net::ByteWriter rpc;
  net::encodeArgs(rpc, ids_, Quat(1, 0, 0, 0), 0.5f, true);
  ASSERT_TRUE(invoke(table().clientCalls[0], rpc));
  EXPECT_EQ(carro_->heard, (std::vector<std::string>{"CmdSoltar jugador(Clone) 2.500000 -40 AK",
                                                     "CmdSoltar null 0.000000 0 ", "RpcSoltar 1.000000 0.500000 1"}));
}

TEST_F(NetTableTest, ArgumentListsAPeerCouldForgeAreRejected) {
  struct Case {
    const char* name;
    std::function<void(net::ByteWriter&)> fill;
  };
  // Each payload goes to CmdAudio, which takes exactly one float, so leftover bytes and non-finite
  // values must both fail.
  const std::vector<Case> cases = {
      {"missing argument", [](net::ByteWriter& w) { w.f32(1); w.f32(1); }},
      {"extra bytes", [](net::ByteWriter& w) { w.f32(1); w.u8(0); }},
      {"not a number", [](net::ByteWriter& w) { w.f32(std::nanf("")); }},
      {"infinity", [](net::ByteWriter& w) { w.f32(INFINITY); }},
  };
  for (const auto& c : cases) {
    net::ByteWriter w;
    c.fill(w);
    EXPECT_FALSE(invoke(table().commands[2], w)) << c.name;
  }
  // Everything here except the NaN in y is acceptable, including id 0, which reads as null, so the
  // refusal can only come from the vector check.
  net::ByteWriter nanVector;
  nanVector.varU32(0);
  nanVector.vec3(Vec3(0, std::nanf(""), 0));
  nanVector.varI32(0);
  nanVector.string("");
  EXPECT_FALSE(invoke(table().commands[0], nanVector));
  EXPECT_TRUE(carro_->heard.empty());
}

TEST_F(NetTableTest, TemplatesNeverTravel) {
  net::ByteWriter w;
  EXPECT_FALSE(net::encodeArgs(w, ids_, Template{}, Vec3(0)));
  // Even well-formed bytes for a name and a vector must not reach CmdAparecer, so refusing to
  // encode a Template is not the only barrier.
  net::ByteWriter forged;
  forged.string("player");
  forged.vec3(Vec3(0));
  EXPECT_FALSE(invoke(table().commands[1], forged));
  EXPECT_TRUE(carro_->heard.empty());
}

TEST_F(NetTableTest, SyncVarsStoreThenHookAndInitialStateSkipsHooks) {
  carro_->idAutoridad = 4;
  net::ByteWriter values;
  // Both values share one reader, so they must be written in table order: equipado first, then
  // idAutoridad.
  values.boolean(true);
  values.varU32(12);
  net::ByteReader r(values.data());
  ASSERT_TRUE(table().syncVars[0].read(*carro_, r, ids_, true));
  ASSERT_TRUE(table().syncVars[1].read(*carro_, r, ids_, true));
  // The hook saw the stored value, and the older authority id: declaration order.
  EXPECT_EQ(carro_->heard, std::vector<std::string>{"OnEquip 1 id 4"});
  EXPECT_EQ(carro_->idAutoridad, 12u);
  net::ByteWriter initial;
  initial.boolean(false);
  net::ByteReader ri(initial.data());
  // The last argument turns hooks off: the value is stored, but heard keeps its single earlier
  // entry.
  ASSERT_TRUE(table().syncVars[0].read(*carro_, ri, ids_, false));
  EXPECT_FALSE(carro_->equipado);
  EXPECT_EQ(carro_->heard.size(), 1u);
}

TEST_F(NetTableTest, UndeclaredMessagesAreAProgrammingErrorNotASilentDrop) {
  // Has no describe of its own, so CmdNada is in no table and sending it must throw.
  struct Suelto : NetworkBehaviour {
    void CmdNada() {}
  };
  auto* s = go_->addComponent<Suelto>();
  EXPECT_THROW(s->command(&Suelto::CmdNada), std::logic_error);
}

class Callado : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "Callado";
  // olvidado is deliberately left out of the table, so that setting it as a synchronised variable
  // can be shown to throw.
  int dicho = 0, olvidado = 0;
  static void describe(TypeBuilder<Callado>& b) {
    b.inherit<NetworkBehaviour>();
    NetTable(b).syncVar("dicho", &Callado::dicho);
  }
};

class Sobrado : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "Sobrado";
  int v = 0;
  static void describe(TypeBuilder<Sobrado>& b) {
    b.inherit<NetworkBehaviour>();
    NetTable t(b);
    // The inclusive bound declares one variable more than the limit: 33, from v0 to v32, as the
    // expected message shows. The names differ though all are bound to v.
    for (std::size_t i = 0; i <= net::kMaxSyncVars; ++i) t.syncVar("v" + std::to_string(i), &Sobrado::v);
  }
};

TEST_F(NetTableTest, SyncVarsOutsideTheTableFailLoudly) {
  auto* c = go_->addComponent<Callado>();
  c->setSyncVar(&Callado::dicho, 1);
  EXPECT_EQ(c->dicho, 1);
  EXPECT_THROW(c->setSyncVar(&Callado::olvidado, 2), std::logic_error);
  // More than the changed mask can carry is refused when the class registers.
  ComponentRegistry registry;
  // A try block rather than EXPECT_THROW, because the message must also name the class and the
  // count.
  try {
    registry.add<Sobrado>();
    ADD_FAILURE() << "a class with too many synchronised variables registered";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("Sobrado declares 33 synchronised variables"), std::string::npos) << e.what();
  }
}

}  // namespace
