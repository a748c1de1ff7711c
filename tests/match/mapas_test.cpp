// Every map: solid ground under the spawn points, a light, and at least five spawn points all
// reachable from one another on the navigation mesh built from its geometry.
#include "mundo_juego.hpp"
#include "platform/nav/navigation.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/light.hpp"

namespace rf {
namespace {

using prueba::MundoJuego;

TEST(Mapas, SpawnPointsStandOnGroundAndReachEachOther) {
  MundoJuego m(REFRIEGA_ASSETS);
  for (const char* mapa : {"hangar", "BattleRoyale", "fabrica"}) {
    SCOPED_TRACE(mapa);
    ASSERT_TRUE(m.world.loadSceneNow(mapa));
    m.run(1);
    EXPECT_FALSE(m.world.findObjectsOfType<Light>().empty());
    const std::vector<GameObject*> puntos = m.world.findGameObjectsWithTag("Respawn");
    ASSERT_GE(puntos.size(), 5u);
    Physics& fisica = m.world.service<Physics>();
    Navigation& nav = m.world.service<Navigation>();
    ASSERT_TRUE(nav.mesh());
    std::vector<Vec3> enMalla;
    for (GameObject* p : puntos) {
      const Vec3 pos = p->transform().position();
      const auto suelo = fisica.raycast(pos, vec3::down, 3.0f);
      EXPECT_TRUE(suelo.has_value()) << p->name() << " floats";
      const auto cerca = nav.samplePosition(pos, 2.0f);
      ASSERT_TRUE(cerca.has_value()) << p->name() << " is off the navigation mesh";
      enMalla.push_back(cerca->position);
    }
    for (std::size_t i = 1; i < enMalla.size(); ++i)
      EXPECT_EQ(nav.calculatePath(enMalla[0], enMalla[i]).status, NavPathStatus::Complete)
          << puntos[i]->name() << " cannot be reached from " << puntos[0]->name();
  }
}

TEST(Mapas, TheBattleRoyaleIslandCoversTheWholeDropArea) {
  MundoJuego m(REFRIEGA_ASSETS);
  ASSERT_TRUE(m.world.loadSceneNow("BattleRoyale"));
  m.run(1);
  Physics& fisica = m.world.service<Physics>();
  // The drop lands anywhere in 200..800 on both axes, from 400 high: every point of that square,
  // its edges included, has ground below the drop height.
  int enElVacio = 0;
  for (float x = 200.0f; x <= 800.0f; x += 20.0f)
    for (float z = 200.0f; z <= 800.0f; z += 20.0f) {
      const auto suelo = fisica.raycast({x, 900, z}, vec3::down, 2000.0f);
      if (!suelo || suelo->point.y > 400.0f) {
        if (++enElVacio <= 5) ADD_FAILURE() << "no ground below the drop at " << x << ", " << z;
      }
    }
  EXPECT_EQ(enElVacio, 0);
  // Respawns are on the same island, most of them where the drop lands.
  int enZonaDeCaida = 0;
  for (GameObject* p : m.world.findGameObjectsWithTag("Respawn")) {
    const Vec3 pos = p->transform().position();
    if (pos.x >= 200.0f && pos.x <= 800.0f && pos.z >= 200.0f && pos.z <= 800.0f) ++enZonaDeCaida;
  }
  EXPECT_GE(enZonaDeCaida, 5);
}

// Players wait at "PuntoEspera" between the scene load and their walk to a spawn point: a
// player's capsule there touches nothing, stands over the navigation mesh, and every spawn point
// is a whole path away from it.
TEST(Mapas, TheWaitingPointIsClearAndReachesEverySpawnPoint) {
  MundoJuego m(REFRIEGA_ASSETS);
  for (const char* mapa : {"hangar", "BattleRoyale", "fabrica"}) {
    SCOPED_TRACE(mapa);
    ASSERT_TRUE(m.world.loadSceneNow(mapa));
    m.run(1);
    GameObject* espera = m.at("PuntoEspera");
    ASSERT_TRUE(espera);
    const Vec3 p = espera->transform().position();
    Physics& fisica = m.world.service<Physics>();
    // The player's capsule: 2 high, 0.4 in radius, centred on its position.
    for (float dy : {-0.6f, 0.0f, 0.6f})
      for (Collider* c : fisica.overlapSphere(p + Vec3{0, dy, 0}, 0.4f))
        ADD_FAILURE() << "the waiting point is inside " << c->gameObject().name();
    Navigation& nav = m.world.service<Navigation>();
    const auto desde = nav.samplePosition(p, 2.0f);
    ASSERT_TRUE(desde.has_value()) << "the waiting point is off the navigation mesh";
    for (GameObject* r : m.world.findGameObjectsWithTag("Respawn")) {
      const auto hasta = nav.samplePosition(r->transform().position(), 2.0f);
      ASSERT_TRUE(hasta.has_value());
      EXPECT_EQ(nav.calculatePath(desde->position, hasta->position).status, NavPathStatus::Complete) << r->name();
    }
  }
}

}  // namespace
}  // namespace rf
