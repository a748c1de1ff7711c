// What survives scene loads: the singleton family (one instance per world, later copies
// destroyed, the death camera switched off once) and the menu scene kept whole.
#include "match/ControladorJuego.hpp"
#include "match/PersistenciaMenu.hpp"
#include "match/camaraMuerteDontDestroyOnLoad.hpp"
#include "match/camaraPrincipalDontDestroyOnLoad.hpp"
#include "mundo_juego.hpp"
#include "platform/physics/physics.hpp"

namespace rf {
namespace {

using prueba::CarpetaAssets;
using prueba::MundoJuego;

// Counts its wakes, to show that copies of the menu never wake.
class Sonda : public Component {
public:
  // Must match the "type" written in the test's scene JSON.
  static constexpr const char* kTypeName = "Sonda";
  // Kept per world, so wakes in one world do not add to another's count.
  static inline PerWorld<int> despiertas;
  void Awake() override { ++despiertas(world()); }
};

// Adds the probe to a copy, leaving the registry shared by the other tests unchanged. It is static
// because worlds are given a pointer to it.
const ComponentRegistry& registroConSonda() {
  static const ComponentRegistry r = [] {
    ComponentRegistry copy = prueba::registroJuego();
    copy.add<Sonda>();
    return copy;
  }();
  return r;
}

// Looks at root objects only, so a child always counts as 0. Roots already marked destroyed are
// skipped, as they may still be listed.
int contar(World& w, const std::string& name) {
  int n = 0;
  for (GameObject* r : w.roots())
    if (r->name() == name && !r->destroyed()) ++n;
  return n;
}

class Persistencia : public testing::Test {
protected:
  // Being a fixture member, the folder is removed only after the test body has ended and its local
  // worlds are gone.
  CarpetaAssets assets;
};

TEST_F(Persistencia, SingletonsKeepTheFirstInstanceAndDestroyLaterCopies) {
  // "otro" has no components and serves as the control: it must vanish with the scene while the
  // other three stay.
  assets.escena("a", R"({"objects": [
      {"name": "ControladorJuego", "components": [{"type": "ControladorJuego"}]},
      {"name": "camaraPrincipal", "components": [{"type": "camaraPrincipalDontDestroyOnLoad"}]},
      {"name": "camaraMuerte", "components": [{"type": "camaraMuerteDontDestroyOnLoad"}]},
      {"name": "otro"}]})");
  assets.escena("b", R"({"objects": [{"name": "suelo"}]})");
  MundoJuego m(assets.path());
  ASSERT_TRUE(m.world.loadSceneNow("a"));
  m.run(1);
  ControladorJuego* primero = ControladorJuego::Instance(m.world).get();
  ASSERT_NE(primero, nullptr);
  GameObject* muerte = m.world.findByPath("camaraMuerte");
  ASSERT_NE(muerte, nullptr);
  EXPECT_FALSE(muerte->activeSelf());  // switched off once, on its first start

  m.world.loadScene("b");  // the singletons' objects survive, the rest goes
  m.run(2);
  EXPECT_EQ(contar(m.world, "ControladorJuego"), 1);
  // Shows that the scene really was replaced; otherwise the surviving singleton would prove
  // nothing.
  EXPECT_EQ(contar(m.world, "otro"), 0);

  m.world.loadScene("a");  // a second menu: its copies destroy themselves
  m.run(2);
  EXPECT_EQ(contar(m.world, "ControladorJuego"), 1);
  EXPECT_EQ(contar(m.world, "camaraPrincipal"), 1);
  EXPECT_EQ(contar(m.world, "camaraMuerte"), 1);
  // A count of one would also hold if the new copy had replaced the old one, so the pointer is
  // compared with the first instance.
  EXPECT_EQ(ControladorJuego::Instance(m.world).get(), primero);
  EXPECT_FALSE(m.world.findByPath("camaraMuerte")->activeSelf());
}

TEST_F(Persistencia, EachWorldHasItsOwnInstance) {
  assets.escena("a", R"({"objects": [{"name": "ControladorJuego", "components": [{"type": "ControladorJuego"}]}]})");
  // Two worlds in one process, as the network tests use them. An instance shared by the process
  // would make the second world's object look like a later copy and destroy itself.
  MundoJuego host(assets.path(), 1), cliente(assets.path(), 2);
  ASSERT_TRUE(host.world.loadSceneNow("a"));
  ASSERT_TRUE(cliente.world.loadSceneNow("a"));
  host.run(1);
  cliente.run(1);
  ASSERT_NE(ControladorJuego::Instance(host.world).get(), nullptr);
  ASSERT_NE(ControladorJuego::Instance(cliente.world).get(), nullptr);
  EXPECT_NE(ControladorJuego::Instance(host.world).get(), ControladorJuego::Instance(cliente.world).get());
  EXPECT_EQ(contar(cliente.world, "ControladorJuego"), 1);
}

TEST_F(Persistencia, AnInstanceDestroyedLeavesRoomForTheNextCopy) {
  assets.escena("a", R"({"objects": [{"name": "ControladorJuego", "components": [{"type": "ControladorJuego"}]}]})");
  MundoJuego m(assets.path());
  ASSERT_TRUE(m.world.loadSceneNow("a"));
  m.run(1);
  m.world.destroy(m.world.findByPath("ControladorJuego"));
  m.run(1);
  // Once its object is destroyed, the instance reads as null. If the place still counted as taken,
  // the copy loaded next would destroy itself and the count below would be 0.
  EXPECT_EQ(ControladorJuego::Instance(m.world).get(), nullptr);
  m.world.loadScene("a");
  m.run(2);
  EXPECT_EQ(contar(m.world, "ControladorJuego"), 1);
  EXPECT_NE(ControladorJuego::Instance(m.world).get(), nullptr);
}

TEST_F(Persistencia, TheMenuIsKeptWholeAndItsCopiesNeverWake) {
  // Only AdministradorRed carries PersistenciaMenu, yet the canvas beside it must survive too. A
  // probe sits on each of the two roots and on the canvas's child, which makes the 3 wakes
  // expected below.
  assets.escena("menu", R"({"objects": [
      {"name": "AdministradorRed", "components": [{"type": "PersistenciaMenu"}, {"type": "Sonda"}]},
      {"name": "Canvas - MasterCanvas", "components": [{"type": "Sonda"}],
       "children": [{"name": "View - salaEspera", "components": [{"type": "Sonda"}]}]}]})");
  assets.escena("mapa", R"({"objects": [{"name": "suelo"}]})");
  MundoJuego m(assets.path(), 1, {}, &registroConSonda());
  ASSERT_TRUE(m.world.loadSceneNow("menu"));
  EXPECT_EQ(Sonda::despiertas(m.world), 3);
  // Leaves the menu, returns to it, then loads it again while already there. If a copy's objects
  // woke, the count would go from 3 to 6, even if the copy were destroyed straight afterwards.
  for (const char* next : {"mapa", "menu", "menu"}) {
    SCOPED_TRACE(next);
    m.world.loadScene(next);
    m.run(2);
    EXPECT_EQ(contar(m.world, "AdministradorRed"), 1);
    EXPECT_EQ(contar(m.world, "Canvas - MasterCanvas"), 1);
    // contar() sees only roots, so the child is looked up by path to show that the canvas kept its
    // contents.
    EXPECT_NE(m.world.findByPath("Canvas - MasterCanvas/View - salaEspera"), nullptr);
    EXPECT_EQ(Sonda::despiertas(m.world), 3);
  }
  EXPECT_EQ(m.world.activeSceneName(), "menu");
}

TEST(MenuDelJuego, StartsWithOneOfEachAndTheLayerTwoCollisionsOff) {
  prueba::MundoMenu m;
  Physics& fisica = m.world.service<Physics>();
  EXPECT_TRUE(fisica.getIgnoreLayerCollision(2, 2));
  // Only the pair of layer 2 with itself is switched off; layer 2 against layer 0 must still
  // collide.
  EXPECT_FALSE(fisica.getIgnoreLayerCollision(2, 0));
  EXPECT_FALSE(fisica.getIgnoreLayerCollision(0, 0));
  for (const char* nombre : {"AdministradorRed", "Canvas - MasterCanvas", "Canvas", "CanvasCarro", "CanvasHelicoptero",
                             "CanvasSalud", "camaraPrincipal", "camaraMuerte", "ControladorJuego"}) {
    SCOPED_TRACE(nombre);
    EXPECT_EQ(contar(m.world, nombre), 1);
  }
  // A round trip through a real map brings in a second copy of the menu, which must leave single
  // objects and the death camera still off.
  m.world.loadScene("hangar");
  m.run(2);
  m.world.loadScene("menu");
  m.run(2);
  EXPECT_EQ(contar(m.world, "AdministradorRed"), 1);
  EXPECT_EQ(contar(m.world, "camaraMuerte"), 1);
  EXPECT_FALSE(m.at("camaraMuerte")->activeSelf());
}

}  // namespace
}  // namespace rf
