// One bot against the host's own player in the hangar, the host alone: the sensor finds and loses
// the player; the bot chases around cover until both eyes see, then stands, aims and fires;
// reloads; throws grenades only from afar; strikes up close; dies and comes back 5 s later at a
// spawn point.
#include "../player/partida_prueba.hpp"
#include "agents/AdministradorBots.hpp"
#include "agents/ArmaZombi.hpp"
#include "agents/ControladorArmasZombi.hpp"
#include "agents/LanzarObjetoAgente.hpp"
#include "agents/ZombiWithGun.hpp"
#include "agents/controladorAgentes.hpp"
#include "platform/anim/animator.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "weapons/PoolManager.hpp"

namespace rf {
namespace {

using prueba::PartidaSola;

class Zombi : public testing::Test {
protected:
  Zombi() : p({{"cheats", "1"}, {"ip", "127.0.0.228"}}) {
    EXPECT_TRUE(p.entrarMapa("hangar"));
    if (PoolManager* pool = PoolManager::De(p.world)) pool->InitPoolManager();
    p.vida().tiempoInvencible = 1e6f;  // the player outlives every test
  }
  void TearDown() override {
    if (HasFailure())
      for (auto& l : p.log->lines) std::printf("%s\n", l.c_str());
  }
  // A bot made by the host at `pos`, started.
  ZombiWithGun& bot(const Vec3& pos) {
    controladorAgentes::Local(p.world)->GenerarBot(pos);
    p.run(2);
    auto bots = p.world.findObjectsOfType<ZombiWithGun>();
    EXPECT_EQ(bots.size(), 1u);
    return *bots.front();
  }
  ArmaZombi& arma(ZombiWithGun& z) {
    GameObject* a = z.getComponent<ControladorArmasZombi>()->armaActiva();
    EXPECT_NE(a, nullptr);
    return *a->getComponent<ArmaZombi>();
  }
  void ponerJugador(const Vec3& pos) { p.pararEn(pos); }

  PartidaSola p;
};

TEST_F(Zombi, TheSensorFindsThePlayerNearbyAndLosesItFarAway) {
  ponerJugador({0, 1, 20});
  ZombiWithGun& z = bot({0, 1, -30});
  p.run(30);
  EXPECT_EQ(z.Objetivo(), nullptr);
  ponerJugador({0, 1, -20});
  EXPECT_TRUE(p.runUntil([&] { return z.Objetivo() == &p.jugador(); }, 1));
  ponerJugador({0, 1, 34});
  EXPECT_TRUE(p.runUntil([&] { return z.Objetivo() == nullptr; }, 1));
  EXPECT_EQ(z.estado, ZombiWithGun::Estado::recorriendoMapa);
}

TEST_F(Zombi, BehindCoverItChasesThenStandsAimsAndFiresOnceItSees) {
  // A crate stands between the two: both eye lines are blocked at first.
  ponerJugador({30, 1, 29.5f});
  const Vec3 inicio{30, 1, 21};
  ZombiWithGun& z = bot(inicio);
  bool persiguio = false;
  float apuntadoAlDisparar = -1;
  const bool disparo = p.runUntil(
      [&] {
        persiguio = persiguio || z.estado == ZombiWithGun::Estado::siguiendo;
        if (z.disparos > 0 && apuntadoAlDisparar < 0) apuntadoAlDisparar = z.tiempoApuntando;
        return z.disparos > 0;
      },
      20);
  ASSERT_TRUE(disparo);
  EXPECT_TRUE(persiguio);
  EXPECT_GT(math::distance(z.transform().position(), inicio), 1.0f);
  EXPECT_EQ(z.estado, ZombiWithGun::Estado::apuntando);
  EXPECT_GE(apuntadoAlDisparar, 0.8f);
  EXPECT_EQ(math::magnitude(z.getComponent<NavMeshAgent>()->velocity()), 0.0f);
}

TEST_F(Zombi, AnEmptyMagazineReloadsAndNothingFiresMeanwhile) {
  ponerJugador({0, 1, -18});
  ZombiWithGun& z = bot({0, 1, -30});
  ArmaZombi& a = arma(z);
  a.municionActual = 2;
  ASSERT_TRUE(p.runUntil([&] { return a.recargas == 1; }, 10));
  EXPECT_TRUE(a.recargando);
  const int disparos = z.disparos;
  const float dura = DuracionRecarga(a.tiempoRecargando, a.frecuenciaDisparo);
  p.run(static_cast<int>((dura - 0.1f) * 60));
  EXPECT_TRUE(a.recargando);
  EXPECT_EQ(z.disparos, disparos);
  p.run(12);
  EXPECT_FALSE(a.recargando);
  EXPECT_GE(a.municionActual, a.tamañoCartucho - 1);
}

TEST_F(Zombi, GrenadesGoOnlyToTargetsBetweenTwelveAndSixtyUnits) {
  ponerJugador({0, 1, 20});
  ZombiWithGun& z = bot({0, 1, -30});
  LanzarObjetoAgente& l = *z.getComponent<LanzarObjetoAgente>();
  z.objetivo = &p.jugador();
  for (float d : {8.0f, 20.0f, 45.0f, 65.0f}) {
    p.jugador().transform().setPosition(z.transform().position() + Vec3{0, 0, d});
    const int antes = l.lanzadas;
    const bool lanzo = l.IntentarLanzar();
    p.run(1);
    EXPECT_EQ(lanzo, DistanciaLanzarGranada(d)) << d;
    EXPECT_EQ(l.lanzadas, antes + (lanzo ? 1 : 0)) << d;
  }
}

TEST_F(Zombi, UpCloseItStrikes) {
  ponerJugador({0, 1, -28.5f});
  ZombiWithGun& z = bot({0, 1, -30});
  Animator& anim = *z.getComponentInChildren<Animator>();
  EXPECT_TRUE(p.runUntil([&] { return anim.currentState().starts_with("attack"); }, 3));
}

TEST_F(Zombi, ItDiesAndComesBackFiveSecondsLaterAtASpawnPoint) {
  ponerJugador({0, 1, 20});
  ZombiWithGun& z = bot({0, 1, -30});
  int muertes = 0;
  Agente::eventoMorir(p.world).subscribe([&](GameObject& o) { muertes += &o == &z.gameObject(); });
  ASSERT_TRUE(p.world.service<Console>().execute("agent_hurt " + std::to_string(z.netId()) + " 500"));
  p.run(2);
  EXPECT_TRUE(z.estaMuerto());
  EXPECT_EQ(z.vida, 0);
  EXPECT_EQ(muertes, 1);
  p.run(4 * 60 + 50);
  EXPECT_TRUE(z.estaMuerto());
  p.run(30);
  EXPECT_FALSE(z.estaMuerto());
  EXPECT_EQ(z.vida, 200);
  EXPECT_EQ(muertes, 1);
  bool enPunto = false;
  for (GameObject* r : p.world.findGameObjectsWithTag("Respawn")) {
    const Vec3 a = r->transform().position(), b = z.transform().position();
    enPunto = enPunto || math::distance(Vec3{a.x, 0, a.z}, Vec3{b.x, 0, b.z}) < 1.0f;
  }
  EXPECT_TRUE(enPunto);
  // Its agent rested while it lay dead; back, it walks again.
  const Vec3 vuelto = z.transform().position();
  EXPECT_TRUE(p.runUntil([&] { return math::distance(z.transform().position(), vuelto) > 1.0f; }, 5));
}

// On a client a hit can come in the frame the bot is spawned, before its Start: it comes back at
// the template's full health all the same, not at what it had left after that first hit.
TEST_F(Zombi, AHitBeforeItsFirstFrameDoesNotLowerTheHealthItComesBackWith) {
  ponerJugador({0, 1, 20});
  controladorAgentes::Local(p.world)->GenerarBot({0, 1, -30});
  auto bots = p.world.findObjectsOfType<ZombiWithGun>(true);
  ASSERT_EQ(bots.size(), 1u);
  ZombiWithGun& z = *bots.front();
  z.RecibirDanioLocal(kSinJugador, 30);
  EXPECT_EQ(z.vida, 170);
  p.run(2);
  EXPECT_EQ(z.vida, 170);
  ASSERT_TRUE(p.world.service<Console>().execute("agent_hurt " + std::to_string(z.netId()) + " 500"));
  p.run(2);
  ASSERT_TRUE(z.estaMuerto());
  EXPECT_TRUE(p.runUntil([&] { return !z.estaMuerto(); }, 7));
  EXPECT_EQ(z.vida, 200);
}

TEST_F(Zombi, ABotIsPlacedOnASpawnPointNobodyStandsOnWhileThereIsOne) {
  auto* admin = p.world.findObjectOfType<AdministradorBots>(true);
  ASSERT_NE(admin, nullptr);
  std::vector<Vec3> puntos;
  for (GameObject* r : p.world.findGameObjectsWithTag("Respawn")) puntos.push_back(r->transform().position());
  ASSERT_GE(puntos.size(), 3u);
  admin->spawnPoints.clear();
  for (GameObject* r : p.world.findGameObjectsWithTag("Respawn")) admin->spawnPoints.emplace_back(r);
  // The player on the first point, bots on every other point but the last.
  ponerJugador(puntos[0]);
  for (std::size_t i = 1; i + 1 < puntos.size(); ++i) controladorAgentes::Local(p.world)->GenerarBot(puntos[i]);
  ASSERT_TRUE(p.world.service<Console>().execute("agents_hold 1"));
  p.run(2);
  for (int vez = 0; vez < 20; ++vez) EXPECT_LT(math::distance(admin->GetRandomSpawnPoint(), puntos.back()), 0.01f);
  // Every point taken: still a spawn point.
  controladorAgentes::Local(p.world)->GenerarBot(puntos.back());
  p.run(2);
  const Vec3 q = admin->GetRandomSpawnPoint();
  EXPECT_TRUE(std::any_of(puntos.begin(), puntos.end(), [&](const Vec3& r) { return math::distance(q, r) < 0.01f; }));
}

// The point is drawn when the bot comes back: the first of two bots that fell together stands on
// one of two points by the time the second draws.
TEST_F(Zombi, TwoBotsThatDieTogetherComeBackOnDifferentSpawnPoints) {
  auto* admin = p.world.findObjectOfType<AdministradorBots>(true);
  ASSERT_NE(admin, nullptr);
  std::vector<GameObject*> puntos = p.world.findGameObjectsWithTag("Respawn");
  ASSERT_GE(puntos.size(), 2u);
  admin->spawnPoints = {puntos[0], puntos[1]};
  ponerJugador({0, 1, 20});
  controladorAgentes::Local(p.world)->GenerarBot({-6, 1, -30});
  controladorAgentes::Local(p.world)->GenerarBot({6, 1, -30});
  p.run(2);
  ASSERT_TRUE(p.world.service<Console>().execute("agents_hold 1"));
  auto bots = p.world.findObjectsOfType<ZombiWithGun>();
  ASSERT_EQ(bots.size(), 2u);
  for (ZombiWithGun* z : bots) {
    ASSERT_TRUE(p.world.service<Console>().execute("agent_hurt " + std::to_string(z->netId()) + " 500"));
    p.run(30);
  }
  ASSERT_TRUE(p.runUntil([&] { return !bots[0]->estaMuerto() && !bots[1]->estaMuerto(); }, 7));
  p.run(10);
  const Vec3 a = bots[0]->transform().position(), b = bots[1]->transform().position();
  EXPECT_GT(math::distance(Vec3{a.x, 0, a.z}, Vec3{b.x, 0, b.z}), 1.5f);
}

TEST_F(Zombi, TheSpecialButtonSummonsAnAgentOfThePlayersOwnBelowItAndNoMoreThanTheLimit) {
  controladorAgentes& c = *controladorAgentes::Local(p.world);
  Vec3 donde{0, 0, 0};
  for (int i = 0; i < c.maximoAliados + 1; ++i) {
    // Each from open ground of its own: an agent just made under the player lifts it off the ground.
    ponerJugador({-6.0f * static_cast<float>(i), 1, 20});
    ASSERT_TRUE(p.controlador().isGrounded());
    if (i == 0) donde = p.jugador().transform().position();
    p.pulsar("Especial");
    p.run(1);
    p.soltar("Especial");
    p.run(2);
  }
  const auto aliados = p.world.findObjectsOfType<ZombiWithGun>();
  ASSERT_EQ(static_cast<int>(aliados.size()), c.maximoAliados);
  ZombiWithGun& a = *aliados.front();
  EXPECT_EQ(a.duenio, p.vida().netId());
  EXPECT_TRUE(a.soyDueño);
  ASSERT_TRUE(a.propio);
  EXPECT_TRUE(a.propio->activeSelf());
  EXPECT_EQ(p.count("already has 3 agents; summon ignored"), 1);
  EXPECT_LT(math::distance(Vec3{donde.x, 0, donde.z}, Vec3{a.transform().position().x, 0, a.transform().position().z}), 1.0f);
}

}  // namespace
}  // namespace rf
