// The object pool: a queue per template that keeps its last copy as the model of new ones,
// hands out the oldest first, takes copies back inactive at once, builds once, survives a second
// manager, and is built on every peer when the mode arrives. Also checks the game's own pool
// definitions against their templates.
#include "../match/mundo_juego.hpp"
#include "../player/partida_prueba.hpp"
#include "match/SincronizarDatosPartida.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/console/console.hpp"
#include "platform/render/camera.hpp"
#include "weapons/AutoDestruirPooledObject.hpp"
#include "weapons/PoolManager.hpp"

#include <set>

namespace rf {
namespace {

using prueba::CarpetaAssets;
using prueba::MundoJuego;

// A bullet template that plays an effect on waking (so a copy that wakes in the queue shows)
// and a pool of three of it, plus one that makes nothing.
class Pool : public testing::Test {
protected:
  Pool() {
    assets.plantilla("bala", R"({"name": "bala", "components": [
        {"type": "ParticleSystem", "playOnAwake": true},
        {"type": "AutoDestruirPooledObject", "tiempoDestruir": 1}]})");
    assets.escena("uno", escenaPool("PoolManager"));
    assets.escena("dos", escenaPool("OtroPool"));
    EXPECT_TRUE(m.world.loadSceneNow("uno"));
    m.run(1);
    pool = PoolManager::De(m.world);
  }
  static std::string escenaPool(const std::string& nombre) {
    return R"({"objects": [{"name": ")" + nombre + R"(", "components": [{"type": "PoolManager", "pools": [
        {"tag": "bala", "prefab": "bala", "cantidad": 3},
        {"tag": "vacio", "prefab": "bala", "cantidad": 0}]}]}]})";
  }
  int hechos(const std::string& tag) const {
    for (const auto& e : pool->estado())
      if (e.tag == tag) return e.hechos;
    return -1;
  }
  std::size_t enCola(const std::string& tag) const { return pool->poolDictionary->at(tag).size(); }

  CarpetaAssets assets;
  MundoJuego m{assets.path()};
  PoolManager* pool = nullptr;
};

TEST_F(Pool, ThreeMadeTwoHandedOutThenGrowthCopiesThenTheQueueAgain) {
  ASSERT_NE(pool, nullptr);
  pool->InitPoolManager();
  ASSERT_EQ(enCola("bala"), 3u);
  const std::deque<Ref<GameObject>> hechosAntes = pool->poolDictionary->at("bala");
  for (const auto& copia : hechosAntes) {
    EXPECT_FALSE(copia->activeSelf());
    EXPECT_FALSE(copia->getComponent<ParticleSystem>()->isPlaying()) << "a copy woke in the queue";
  }

  struct Paso {
    const char* que;
    GameObject* esperado;  // null: a new copy
    int hechos;
    std::size_t enCola;
  };
  const Paso pasos[] = {{"head", hechosAntes[0].get(), 3, 2},
                        {"second", hechosAntes[1].get(), 3, 1},
                        {"growth", nullptr, 4, 1},
                        {"growth again", nullptr, 5, 1}};
  std::set<GameObject*> fuera;
  for (const Paso& p : pasos) {
    GameObject* go = pool->GetPooledObject("bala");
    ASSERT_NE(go, nullptr) << p.que;
    if (p.esperado) {
      EXPECT_EQ(go, p.esperado) << p.que;
    }
    EXPECT_NE(go, hechosAntes[2].get()) << p.que << ": the model left the queue";
    EXPECT_TRUE(go->activeInHierarchy()) << p.que;
    EXPECT_EQ(go->name(), "bala") << p.que;
    EXPECT_EQ(go->transform().parent()->gameObject().name(), "bala--PooledObjects") << p.que;
    EXPECT_EQ(hechos("bala"), p.hechos) << p.que;
    EXPECT_EQ(enCola("bala"), p.enCola) << p.que;
    EXPECT_TRUE(fuera.insert(go).second) << p.que << ": handed out twice";
  }

  // Given back, a copy is inactive at once and waits behind what was queued, in return order.
  std::vector<GameObject*> devueltos(fuera.begin(), fuera.end());
  for (GameObject* go : {devueltos[0], devueltos[1]}) {
    ASSERT_TRUE(pool->ReturnPooledObject("bala", go));
    EXPECT_FALSE(go->activeSelf());
  }
  ASSERT_TRUE(pool->ReturnPooledObject("bala", devueltos[0]));  // twice: still queued once
  EXPECT_EQ(enCola("bala"), 3u);
  EXPECT_EQ(pool->GetPooledObject("bala"), hechosAntes[2].get());
  EXPECT_EQ(pool->GetPooledObject("bala"), devueltos[0]);
  EXPECT_NE(pool->GetPooledObject("bala"), devueltos[1]);  // the last one is the model now
  EXPECT_EQ(hechos("bala"), 6);
}

TEST_F(Pool, AnInstanceGivesItselfBackAfterItsTime) {
  pool->InitPoolManager();
  GameObject* go = pool->GetPooledObject("bala");
  GameObject* otro = pool->GetPooledObject("bala");
  ASSERT_NE(go, nullptr);
  EXPECT_TRUE(go->getComponent<ParticleSystem>()->isPlaying());
  m.run(50);  // 0.83 s
  EXPECT_TRUE(go->activeSelf());
  m.run(12);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_FALSE(otro->activeSelf());
  EXPECT_EQ(enCola("bala"), 3u);
  // Out again, it counts its time afresh.
  pool->GetPooledObject("bala");
  ASSERT_EQ(pool->GetPooledObject("bala"), go);
  m.run(50);
  EXPECT_TRUE(go->activeSelf());
  m.run(12);
  EXPECT_FALSE(go->activeSelf());
}

TEST_F(Pool, BuildingTwiceAndASecondManagerChangeNothing) {
  pool->InitPoolManager();
  const std::deque<Ref<GameObject>> antes = pool->poolDictionary->at("bala");
  const std::size_t objetos = m.world.objectCount();
  pool->InitPoolManager();
  EXPECT_EQ(pool->poolDictionary->at("bala"), antes);
  EXPECT_EQ(m.world.objectCount(), objetos);
  EXPECT_EQ(hechos("bala"), 3);

  ASSERT_TRUE(m.world.loadSceneNow("dos"));
  m.run(2);
  EXPECT_EQ(PoolManager::De(m.world), pool);
  EXPECT_EQ(m.world.find("OtroPool"), nullptr);
  EXPECT_EQ(m.world.findObjectsOfType<PoolManager>(true).size(), 1u);
  EXPECT_EQ(pool->poolDictionary->at("bala"), antes);
  for (const auto& copia : antes) EXPECT_TRUE(copia);
}

TEST_F(Pool, RequestsTheSceneCannotServeFailWithALine) {
  EXPECT_EQ(pool->GetPooledObject("bala"), nullptr) << "handed out before it was built";
  pool->InitPoolManager();
  GameObject* go = pool->GetPooledObject("bala");
  const struct {
    const char* que;
    std::function<bool()> pedir;
    const char* linea;
  } casos[] = {
      {"unknown name", [&] { return pool->GetPooledObject("granada") != nullptr; }, "no pool named 'granada'"},
      {"a pool that makes nothing", [&] { return pool->GetPooledObject("vacio") != nullptr; },
       "pool 'vacio' has no instance"},
      {"given back to no pool", [&] { return pool->ReturnPooledObject("granada", go); },
       "given back to no pool named 'granada'"},
  };
  for (const auto& c : casos) {
    EXPECT_FALSE(c.pedir()) << c.que;
    EXPECT_EQ(m.count(c.linea), 1) << c.que;
  }
  EXPECT_TRUE(go->activeSelf()) << "a refused return left the object alone";
}

TEST_F(Pool, TheConsoleListsEveryPool) {
  ASSERT_TRUE(m.world.service<Console>().execute("pool"));
  EXPECT_EQ(m.count("pool: not built yet"), 1);
  pool->InitPoolManager();
  pool->GetPooledObject("bala");
  pool->GetPooledObject("bala");
  pool->GetPooledObject("bala");
  ASSERT_TRUE(m.world.service<Console>().execute("pool"));
  EXPECT_EQ(m.count("pool: bala queued=1 made=4"), 1);
  EXPECT_EQ(m.count("pool: vacio queued=0 made=0"), 1);
}

// The game's own pools: one per name the system takes, each made in full from a template whose
// object carries that name, built on the host when the mode goes out.
TEST(PoolDelJuego, EveryNameHasAPoolBuiltWhenTheModeArrives) {
  prueba::PartidaSola p;
  PoolManager* pool = PoolManager::De(p.world);
  ASSERT_NE(pool, nullptr);
  EXPECT_FALSE(pool->poolDictionary);
  p.jugador().getComponent<SincronizarDatosPartida>()->EnviarModoJuegoClientes();
  p.run(1);
  ASSERT_TRUE(pool->poolDictionary);
  const char* nombres[] = {"balaNormal", "balaRevolver", "misilBazuka", "misilPhantom", "sangre", "concreto",
                           "ladrillo", "metal", "pasto", "vidrio", "agua", "madera", "tierra", "plastico",
                           "impactoGenerico", "soloSonido", "SonidoBalaPasoCerca", "granadaLanzar",
                           "granadaLanzarHumo", "granadaEquipar", "granadaEquiparHumo", "granadaParabola",
                           "granadaParabolaHumo", "bolaFuego", "torretaExplosion",
                           // named by the missile, grenade and parabolic-grenade templates
                           "explosionMisil", "explosionGranada", "humoGranada"};
  for (const char* n : nombres) {
    ASSERT_TRUE(pool->poolDictionary->count(n)) << n;
    EXPECT_GE(pool->poolDictionary->at(n).size(), 2u) << n;
  }
  for (const PoolManager::Pool& def : pool->pools) {
    ASSERT_TRUE(def.prefab) << def.tag;
    EXPECT_EQ(def.prefab.prototype->name(), def.tag) << "gives itself back under another name";
    EXPECT_EQ(pool->poolDictionary->at(def.tag).size(), static_cast<std::size_t>(def.cantidad)) << def.tag;
  }
  EXPECT_EQ(p.count("no pool named"), 0);
  // Survives the move into a map.
  ASSERT_TRUE(p.entrarMapa("hangar"));
  EXPECT_EQ(PoolManager::De(p.world), pool);
  // The cheat shows a copy in front of the view, as a shot would place it.
  const std::size_t antes = pool->poolDictionary->at("concreto").size();
  ASSERT_TRUE(p.world.service<Console>().execute("pool concreto"));
  EXPECT_EQ(pool->poolDictionary->at("concreto").size(), antes - 1);
  const Transform& vista = p.red->CamaraJugador->transform();
  bool delante = false;
  for (Transform* t : p.world.find("PoolManager/concreto--PooledObjects")->transform().children())
    delante = delante || (t->gameObject().activeSelf() &&
                          math::distance(t->position(), vista.position() + vista.forward() * 3.0f) < 0.01f);
  EXPECT_TRUE(delante);
  EXPECT_FALSE(p.world.service<Console>().execute("pool granadaFantasma"));
}

}  // namespace
}  // namespace rf
