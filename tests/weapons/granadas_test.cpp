// Grenades and explosions on a device hosting a match alone: the rules as tables, damage by
// distance to the player through the real explosion (cover does not shelter), loose bodies pushed
// away, the zombie's arc landing where it was aimed, a throw spending one grenade and exploding
// once, the launcher's grenade exploding on contact, the drop at death and the pick-up limit.
#include "../player/partida_prueba.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "player/AgitarCamara.hpp"
#include "player/Vista.hpp"
#include "weapons/ControladorGranadas.hpp"
#include "weapons/EquiparGranada.hpp"
#include "weapons/Explosion.hpp"
#include "weapons/ObjetoLanzadoParabola.hpp"
#include "weapons/PoolManager.hpp"
#include "weapons/reglasGranadas.hpp"

namespace rf {
namespace {

using prueba::PartidaSola;

// DistanciaExplosion turns metres into a whole step and EfectoExplosionJugador reads damage and
// camera shake from that step. The two are tested together because the cut between steps decides
// the result.
TEST(ReglasGranadas, DamageAndShakeStepByWholeDistance) {
  struct Caso {
    float metros;
    int daño;
    bool agita;
  };
  // Fractions are dropped, not rounded: 3.9 counts as step 3 and does 70, while 4.5 counts as 4
  // and does 50. From 11 up to just under 13 the blast still shakes the camera but takes no
  // health, so 12.99 shakes and 13 does not.
  const Caso casos[] = {{0, 100, true},   {0.4f, 100, true}, {1.5f, 100, true}, {2, 70, true},  {3.9f, 70, true},
                        {4.5f, 50, true}, {5.2f, 30, true},  {9.5f, 20, true},  {11, 0, true},  {12.99f, 0, true},
                        {13, 0, false},   {19, 0, false}};
  for (const Caso& c : casos) {
    const EfectoJugador e = EfectoExplosionJugador(DistanciaExplosion(c.metros));
    EXPECT_EQ(e.daño, c.daño) << c.metros;
    EXPECT_EQ(e.agitacion.has_value(), c.agita) << c.metros;
  }
  EXPECT_FLOAT_EQ(EfectoExplosionJugador(1).agitacion->cantidad, 1.5f);
  // Converting a NaN to an integer is undefined in C++, so it has to be caught before the cast. It
  // is expected to come out as step 1, which does the full 100.
  EXPECT_EQ(DistanciaExplosion(std::numeric_limits<float>::quiet_NaN()), 1);
}

TEST(ReglasGranadas, AgentsDragonAndDriversByIntegerSteps) {
  struct Caso {
    int d, agente, dragon, conductor;
  };
  // The dragon's damage is three times the agent's at each of these steps. The driver's falls in a
  // straight line, 80 - 5 * d, so at step 11 a driver still loses 25 where an agent loses nothing,
  // and at 16 the line reaches 0.
  const Caso casos[] = {{1, 100, 300, 75}, {2, 50, 150, 70}, {3, 30, 90, 65}, {5, 20, 60, 55},
                        {10, 10, 30, 30},  {11, 0, 0, 25},   {16, 0, 0, 0}};
  for (const Caso& c : casos) {
    EXPECT_EQ(DañoExplosionAgente(c.d), c.agente) << c.d;
    EXPECT_EQ(DañoExplosionDragon(c.d), c.dragon) << c.d;
    EXPECT_EQ(DañoExplosionConductor(c.d), c.conductor) << c.d;
  }
  // 3.5 drops to step 3, so both results must match the d = 3 row above.
  EXPECT_EQ(DañoExplosionAgente(DistanciaExplosion(3.5f)), 30);
  EXPECT_EQ(DañoExplosionDragon(DistanciaExplosion(3.5f)), 90);
}

TEST(ReglasGranadas, ThrowForceFollowsThePitch) {
  // Negative pitch looks up. The force is 1100 - 10 * pitch, held between 1500 and 800: 20 gives
  // 900, while -60 stops at the value for -40 and 60 at the value for 30.
  const std::pair<float, float> casos[] = {{-40, 1500}, {-60, 1500}, {30, 800}, {60, 800}, {0, 1100}, {20, 900}};
  for (auto [pitch, fuerza] : casos) EXPECT_FLOAT_EQ(FuerzaLanzamiento(pitch), fuerza) << pitch;
}

TEST(ReglasGranadas, TheArcRunsFromStartOverItsApexToTheEnd) {
  const Vec3 a{0, 1, 0}, b{10, 3, 0};
  EXPECT_EQ(PuntoParabola(a, 4, b, 0), a);
  EXPECT_EQ(PuntoParabola(a, 4, b, 1), b);
  EXPECT_EQ(PuntoParabola(a, 4, b, 2), b);  // clamped
  const Vec3 medio = PuntoParabola(a, 4, b, 0.5f);
  EXPECT_FLOAT_EQ(medio.x, 5);
  // The height is added to the middle of the straight line from a to b, not to the start: halfway
  // between y 1 and y 3 is 2, plus 4 makes 6.
  EXPECT_FLOAT_EQ(medio.y, 2 + 4);
}

class GranadasEnMapa : public testing::Test {
protected:
  // Each test starts from the same state: standing on open floor with one grenade of each kind.
  // The counts expected later, such as 0 after a single throw, rest on this.
  void SetUp() override {
    ASSERT_TRUE(p.entrarMapa("hangar"));
    p.sinInvencibilidad();
    // Alone, no mode arrives to build it.
    pool().InitPoolManager();
    p.pararEn(kAbierto);
    granadas()._granadasEquipadasPrimaria(1);
    granadas()._granadasEquipadasSecundaria(1);
  }
  ControladorGranadas& granadas() { return *p.jugador().getComponent<ControladorGranadas>(); }
  PoolManager& pool() { return *PoolManager::De(p.world); }
  Vec3 posicion() { return p.jugador().transform().position(); }
  bool consola(const std::string& linea) { return p.world.service<Console>().execute(linea); }
  // Looks a grenade up by id because the map's own ground grenades share the tag. Inactive ones
  // are left out, so a grenade that was taken and merely hidden counts as gone.
  std::vector<EquiparGranada*> enSuelo(std::int32_t id) {
    std::vector<EquiparGranada*> out;
    for (GameObject* g : p.world.findGameObjectsWithTag("granada"))
      if (auto* e = g->getComponent<EquiparGranada>(); e && e->id == id && g->activeInHierarchy()) out.push_back(e);
    return out;
  }

  // Open floor of the hangar, away from the spawn points' ground grenades.
  static inline const Vec3 kAbierto{20, 1, -20};
  // GoogleTest builds a new fixture for each test, so every one gets its own world.
  PartidaSola p;
};

TEST_F(GranadasEnMapa, APlayerTakesDamageByItsDistanceAndCoverDoesNotShelter) {
  struct Caso {
    float distancia;
    bool muro;
    int daño;
  };
  // The two cases at 3.9 differ only in the wall, which stands halfway at 1.95, and must both take
  // 70.
  const Caso casos[] = {{1.5f, false, 100}, {3.9f, false, 70}, {3.9f, true, 70}, {9.5f, false, 20}, {11, false, 0},
                        {25, false, 0}};
  for (const Caso& c : casos) {
    p.vida().SaludActual(200);  // the shield's worth, so 100 does not kill
    const Vec3 centro = posicion() + Vec3{c.distancia, 0, 0};
    GameObject* muro = nullptr;
    if (c.muro) {
      muro = p.world.createGameObject("muro");
      muro->transform().setPosition(posicion() + Vec3{c.distancia / 2, 0, 0});
      muro->addComponent<BoxCollider>()->size = {0.3f, 4, 4};
      // No frame runs between building the wall and the blast, so physics is told of it here.
      // Otherwise the case could pass just because the wall was not there yet.
      p.world.service<Physics>().syncTransforms();
    }
    Explosion::ExplosionEfecto(p.world, kSinJugador, centro, kFuerzaExplosion, kRadioExplosion);
    // Read straight after the call with no frame in between: the damage is applied inside
    // ExplosionEfecto.
    EXPECT_EQ(p.vida().SaludActual(), 200 - c.daño) << c.distancia << (c.muro ? " behind a wall" : "");
    EXPECT_EQ(p.jugador().getComponentInChildren<AgitarCamara>(true)->agitando(), c.distancia < 13) << c.distancia;
    // Removed at once, so that it does not stand between the player and the next case's blast.
    if (muro) p.world.destroyImmediate(muro);
    // The case at 25 expects no shake, so the one started at 11 must have ended by then.
    p.run(40);  // the shake dies away
  }
}

TEST_F(GranadasEnMapa, LooseBodiesNearTheBlastArePushedAwayAndFarOnesStay) {
  // 12 units from the player is a step that shakes but does no damage, so the blast leaves its
  // health alone.
  const Vec3 centro = posicion() + Vec3{0, 0, 12};
  struct Caja {
    Vec3 desplazamiento;
    bool empujada;
    Rigidbody* rb = nullptr;
  };
  std::vector<Caja> cajas = {{{2, 0, 0}, true}, {{-3, 0, 1}, true}, {{0, 0, 6}, true}, {{0, 0, 28}, false}};
  for (Caja& c : cajas) {
    GameObject* go = p.world.createGameObject("caja");
    go->transform().setPosition(centro + c.desplazamiento);
    go->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    c.rb = go->addComponent<Rigidbody>();
    // Without this the far box would fall and its speed could not stay near zero.
    c.rb->useGravity = false;
  }
  p.run(2);
  Explosion::ExplosionEfecto(p.world, kSinJugador, centro, kFuerzaExplosion, kRadioExplosion);
  p.run(10);
  for (const Caja& c : cajas) {
    const Vec3 v = c.rb->velocity();
    if (!c.empujada) {
      EXPECT_LT(math::magnitude(v), 1e-3f);
      continue;
    }
    // The dot product keeps only the part of the velocity that points away from the centre, so a
    // box thrown sideways or inward fails even if it moves fast.
    EXPECT_GT(math::dot(v, math::normalized(c.desplazamiento)), 0.5f) << c.desplazamiento.x << "," << c.desplazamiento.z;
  }
}

TEST_F(GranadasEnMapa, TheZombiesGrenadeLandsWhereItWasAimedAndExplodesOnce) {
  GameObject* g = pool().GetPooledObject("granadaParabola");
  ASSERT_NE(g, nullptr);
  auto* arco = g->getComponent<ObjetoLanzadoParabola>();
  const Vec3 inicio = posicion() + Vec3{-20, 3, 0}, fin = posicion() + Vec3{-30, -0.85f, 8};
  arco->Inicializar(inicio, 4, fin);
  // An id chosen by the test, so that this explosion can be told by its log line, "explosion: by
  // 77".
  arco->netIdEmisor = 77;
  float alto = -1e9f;
  // The arc clears inicializado when it arrives. The limit of 120 frames, two seconds, keeps a
  // grenade that never lands from hanging the test, and the check after the loop tells the two
  // endings apart.
  for (int i = 0; i < 120 && arco->inicializado; ++i) {
    p.run(1);
    alto = std::max(alto, g->transform().position().y);
  }
  EXPECT_FALSE(arco->inicializado);
  EXPECT_LT(math::distance(g->transform().position(), fin), 0.3f);
  // The middle of the line lies 1.075 above the player's position, so the apex is at 5.075. The
  // check asks for 4.575, as the height is only sampled once a frame.
  EXPECT_GT(alto, (inicio.y + fin.y) / 2 + 3.5f);  // it went over the apex
  // Counted after the landing, so an explosion in mid-flight would not satisfy the wait below.
  const int antes = p.count("explosion: by 77");
  ASSERT_TRUE(p.runUntil([&] { return p.count("explosion: by 77") > antes; }, 5));
  p.run(120);
  EXPECT_EQ(p.count("explosion: by 77"), antes + 1);
  EXPECT_FALSE(g->activeSelf());  // back in the pool
}

TEST_F(GranadasEnMapa, AThrowSpendsTheSelectedKindAndExplodesOnceAfterItsFuse) {
  ASSERT_TRUE(consola("grenade throw"));
  EXPECT_EQ(granadas().granadasEquipadasPrincipal, 0);
  EXPECT_EQ(granadas().cantidadGranadasPrimariaUI->text, "0");
  ASSERT_TRUE(consola("grenade throw"));  // none left: nothing
  // Must come before the smoke throw: this text is also the beginning of "throws
  // granadaLanzarHumo", which would be counted too.
  EXPECT_EQ(p.count("throws granadaLanzar"), 1);
  const std::string yo = std::to_string(granadas().netId());
  ASSERT_TRUE(p.runUntil([&] { return p.count("explosion: by " + yo) == 1; }, 8));
  p.run(120);
  EXPECT_EQ(p.count("explosion: by " + yo), 1);

  ASSERT_TRUE(consola("grenade switch"));
  EXPECT_FALSE(granadas().PrimariaSeleccionada);
  EXPECT_FLOAT_EQ(granadas().imgGranadaSecundaria->color.a, 1);
  EXPECT_FLOAT_EQ(granadas().imgGranadaPrimaria->color.a, 0.5f);
  ASSERT_TRUE(consola("grenade throw"));
  EXPECT_EQ(p.count("throws granadaLanzarHumo"), 1);
  ASSERT_TRUE(consola("grenades"));
  // Smoke selected and both counts at zero is true only after the second throw, so the states
  // logged earlier do not match.
  EXPECT_EQ(p.count("grenades: player=" + yo + " kind=smoke counts=0/0"), 2);
}

TEST_F(GranadasEnMapa, TheLaunchersGrenadeExplodesOnContactAndAHandGrenadeASecondLater) {
  const std::string yo = std::to_string(granadas().netId());
  // Straight down from head height: both meet the floor within a few frames.
  p.jugador().getComponentInChildren<Vista>(true)->xRot = 89;
  p.run(2);
  // Returns the seconds from a throw to the player's next explosion, at 60 frames a second. The
  // count is taken before the throw, so a blast in the very first frame is not missed. If none
  // comes it gives up at 600 frames and returns 10, which breaks the upper limit of both checks
  // below.
  auto explotaTras = [&](auto&& lanzar) {
    const int antes = p.count("explosion: by " + yo);
    lanzar();
    int frames = 0;
    while (p.count("explosion: by " + yo) == antes && frames < 600) p.run(1), ++frames;
    return frames / 60.0f;
  };
  const float lanzador = explotaTras([&] { granadas().ArmaLanzaGranada(posicion() + Vec3{0, 0.5f, 1}); });
  // A blast this close can take 100, so health is filled up again before the second one.
  p.vida().SaludActual(200);
  const float mano = explotaTras([&] { granadas().LanzarGranada(); });
  EXPECT_LT(lanzador, 0.8f);
  EXPECT_GT(mano, 1.0f);
  EXPECT_LT(mano, 3.0f);
  EXPECT_EQ(granadas().granadasEquipadasPrincipal, 0);  // the launcher took none
}

TEST_F(GranadasEnMapa, TheDropAtDeathAndThePickUpLimit) {
  ControladorGranadas& g = granadas();
  const std::int32_t primero = g.idGranada;
  // Dying with none drops nothing and comes back with one.
  g._granadasEquipadasPrimaria(0);
  g.SoltarGranada(posicion());
  p.run(2);
  EXPECT_TRUE(enSuelo(primero).empty());
  EXPECT_EQ(g.granadasEquipadasPrincipal, 1);
  // Dying with one leaves it at the feet; it cannot be taken back in the first moment.
  const std::int32_t caido = g.idGranada;
  // Called directly rather than through a death, so the player stays alive to walk over the
  // grenade.
  g.SoltarGranada(posicion());
  p.run(2);
  ASSERT_EQ(enSuelo(caido).size(), 1u);
  // With two already it stays on the ground.
  g._granadasEquipadasPrimaria(2);
  // Lets the first moment after the drop pass, so that what refuses the grenade below is the limit
  // of two and not the delay.
  p.run(30);
  // Steps off and back on, so that the pick-up volume is entered anew.
  p.pararEn(kAbierto + Vec3{0, 0, 4});
  p.pararEn(kAbierto);
  EXPECT_EQ(enSuelo(caido).size(), 1u);
  EXPECT_EQ(g.granadasEquipadasPrincipal, 2);
  // With one it is taken, on this peer's ground too.
  g._granadasEquipadasPrimaria(1);
  p.pararEn(kAbierto + Vec3{0, 0, 4});
  p.pararEn(kAbierto);
  EXPECT_TRUE(enSuelo(caido).empty());
  EXPECT_EQ(g.granadasEquipadasPrincipal, 2);
  EXPECT_EQ(g.cantidadGranadasPrimariaUI->text, "2");
}

TEST_F(GranadasEnMapa, BadConsoleInputIsRefusedWithAReason) {
  // The standard number parsers accept "nan" as a valid float, so it needs a refusal of its own,
  // apart from text that is no number at all.
  EXPECT_FALSE(consola("explode 1 nan 2"));
  EXPECT_FALSE(consola("explode a b c"));
  EXPECT_FALSE(consola("grenade juggle"));
  EXPECT_EQ(p.count("explosion: by"), 0);
  EXPECT_EQ(p.vida().SaludActual(), 100);
}

TEST(GranadasSinTrampas, DrivingCommandsNeedCheats) {
  // The empty settings leave cheats off. Commands that act are then refused, while "grenades",
  // which only reports, still works.
  PartidaSola p(std::map<std::string, std::string>{});
  ASSERT_TRUE(p.entrarMapa("hangar"));
  EXPECT_FALSE(p.world.service<Console>().execute("grenade throw"));
  EXPECT_FALSE(p.world.service<Console>().execute("explode 0 0 0"));
  EXPECT_TRUE(p.world.service<Console>().execute("grenades"));
  EXPECT_EQ(p.count("throws granadaLanzar"), 0);
}

TEST(GranadasDelMapa, EveryMapHasBothKindsLyingOnTheGroundWithIdsBelowThePlayers) {
  for (const char* mapa : {"hangar", "fabrica", "BattleRoyale"}) {
    // A new match for each map, so no grenade is carried over from the one before.
    PartidaSola p;
    ASSERT_TRUE(p.entrarMapa(mapa, std::string(mapa) == "BattleRoyale" ? modosJuego::BattleRoyale : modosJuego::Deathmatch));
    int primarias = 0, humo = 0;
    for (GameObject* g : p.world.findGameObjectsWithTag("granada")) {
      auto* e = g->getComponent<EquiparGranada>();
      ASSERT_NE(e, nullptr) << mapa;
      if (!g->activeInHierarchy()) continue;
      EXPECT_TRUE(EsIdGranadaDelMapa(e->id)) << mapa << " " << e->id;
      (g->name() == "granadaEquipar" ? primarias : humo) += 1;
      const Vec3 pos = g->transform().position();
      // The ray starts half a unit above the grenade, so a floor level with its centre is still
      // hit. A distance under 1 therefore means the floor is less than 0.5 below it.
      auto suelo = p.world.service<Physics>().raycast(pos + Vec3{0, 0.5f, 0}, {0, -1, 0}, 2);
      EXPECT_TRUE(suelo && suelo->distance < 1.0f) << mapa << " grenade " << e->id << " floats";
    }
    EXPECT_GE(primarias, 1) << mapa;
    EXPECT_GE(humo, 1) << mapa;
  }
}

}  // namespace
}  // namespace rf
