// A player's health on a device hosting alone in a map: what a hit does and when it is ignored,
// overlays and heartbeat, the flash, regeneration and the shield, contact hazards, death, the
// walk back to a spawn point, the battle-royale drop and final death, the match end, deafness,
// and the `hurt` and `status` commands.
#include "partida_prueba.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/haptics/haptics.hpp"
#include "platform/nav/nav_mesh_agent.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/screen.hpp"
#include "platform/ui/image.hpp"

#include <algorithm>
#include <limits>

namespace rf {
namespace {

using prueba::PartidaSola;

// Each test gets its own host and world, already in the hangar with the player alive at 100
// health. SetUp clears the invincibility, so the first hit of a test counts; a test that kills the
// player has to clear it again before the next hit.
class VidaEnMapa : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(p.entrarMapa("hangar"));
    p.sinInvencibilidad();
  }
  Image& imagen(const std::string& ruta) { return *p.at(ruta)->getComponent<Image>(); }
  AudioSource& sonido(const char* hijo) { return *p.jugador().transform().find(hijo)->gameObject().getComponent<AudioSource>(); }
  // A running total, so tests read it before a hit and compare with that value.
  int pulsos() { return p.world.service<Haptics>().heavyImpactCount(); }
  std::uint32_t id() { return p.vida().netId(); }
  // The spawn point nearest to `desde`, and the one the player stands within 3 m of.
  GameObject* masCercano(const Vec3& desde) {
    // Stays null when the scene has no object tagged Respawn; with equal distances the first one
    // found wins, because the comparison is strict.
    GameObject* mejor = nullptr;
    float d = std::numeric_limits<float>::max();
    for (GameObject* go : p.world.findGameObjectsWithTag("Respawn"))
      if (float e = math::distance(go->transform().position(), desde); e < d) d = e, mejor = go;
    return mejor;
  }
  // Takes the count of arrival lines read beforehand, so an arrival logged between that reading
  // and this call still ends the wait.
  void esperarLlegada(int llegadasAntes) {
    ASSERT_TRUE(p.runUntil([&] { return p.count("rutina transportar") > llegadasAntes; }, 30));
  }

  PartidaSola p;
};

TEST_F(VidaEnMapa, AHitPlaysTheSoundFlashesPulsesAndRestartsTheRegenerationDelay) {
  const int antes = pulsos();
  p.vida().RecivirDañoLocal(5, 30);
  EXPECT_EQ(p.vida().SaludActual(), 70);
  EXPECT_EQ(p.vida().netIdEmisor, 5u);
  EXPECT_TRUE(sonido("recivirImpacto").isPlaying());
  EXPECT_TRUE(imagen("CanvasSalud/dañoTemporal").enabled());
  EXPECT_EQ(pulsos(), antes + 1);
  // The hit puts the countdown back to its full length, so health starts climbing only after a
  // whole delay without hits.
  EXPECT_FLOAT_EQ(p.vida().tiempoTranscurridoRecuperarse, p.vida().tiempoEnRecuperarse);
}

TEST_F(VidaEnMapa, DamageIsIgnoredWholeWhileInvincibleUnderTheDeathCameraOrAfterTheMatch) {
  // poner sets up one reason to ignore damage and quitar undoes it, so each row tests its own
  // reason alone.
  struct Caso {
    const char* nombre;
    std::function<void()> poner, quitar;
  };
  // Kept as a plain pointer so that the row that clears red->camaraMuerte can put the same object
  // back.
  GameObject* camaraMuerte = p.red->camaraMuerte.get();
  const Caso casos[] = {
      {"invincible", [&] { p.vida().tiempoInvencible = 2; }, [&] { p.vida().tiempoInvencible = 0; }},
      {"death camera active", [&] { camaraMuerte->setActive(true); }, [&] { camaraMuerte->setActive(false); }},
      {"no death camera", [&] { p.red->camaraMuerte = nullptr; }, [&] { p.red->camaraMuerte = camaraMuerte; }},
      {"match over", [&] { p.red->finJuego = true; }, [&] { p.red->finJuego = false; }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.poner();
    // Read after poner, so a pulse caused by the setup itself would not be taken for one from the
    // hit.
    const int antes = pulsos();
    p.vida().RecivirDañoLocal(5, 30);
    EXPECT_EQ(p.vida().SaludActual(), 100);
    EXPECT_FALSE(sonido("recivirImpacto").isPlaying());
    EXPECT_FALSE(imagen("CanvasSalud/dañoTemporal").enabled());
    EXPECT_EQ(pulsos(), antes);
    // No earlier hit was accepted in this test, so the attacker must still be unset: an ignored
    // hit may not claim credit for a later death.
    EXPECT_EQ(p.vida().netIdEmisor, kSinJugador);
    c.quitar();
  }
}

TEST_F(VidaEnMapa, TheLowHealthOverlayAndHeartbeatStartAt50AndStopAt51) {
  Image& daño = imagen("CanvasSalud/daño");
  AudioSource& latidos = sonido("latidos");
  p.vida().SaludActual(51);
  EXPECT_FALSE(daño.enabled());
  EXPECT_FALSE(latidos.isPlaying());
  p.vida().SaludActual(50);
  EXPECT_TRUE(daño.enabled());
  // The alpha follows (60 - health) / 60, so at 50 it is 10 / 60 and the overlay appears faint
  // instead of fading in from nothing.
  EXPECT_NEAR(daño.color.a, 1.0f / 6, 1e-5f);
  EXPECT_TRUE(latidos.isPlaying());
  p.vida().SaludActual(51);
  EXPECT_FALSE(daño.enabled());
  EXPECT_FALSE(latidos.isPlaying());
}

TEST_F(VidaEnMapa, TheBodyTakesTheMaterialOfItsHealthBand) {
  const std::pair<int, const char*> casos[] = {{101, "jugadorSaludEscudo"}, {100, "jugadorSaludBuena"},
                                               {70, "jugadorSaludBuena"},   {69, "jugadorSaludRegular"},
                                               {40, "jugadorSaludRegular"}, {39, "jugadorSaludMala"}};
  for (auto [salud, material] : casos) {
    p.vida().SaludActual(salud);
    // No frame runs between setting the health and reading the material, so the band is applied by
    // hand here.
    p.vida().colorCuerpo();
    ASSERT_TRUE(p.vida().cuerpo->sharedMaterial());
    EXPECT_EQ(p.vida().cuerpo->sharedMaterial()->name(), material) << salud;
  }
}

TEST_F(VidaEnMapa, AHeavyHitHoldsTheFlashHalfASecondBeforeFading) {
  Image& destello = imagen("CanvasSalud/dañoTemporal");
  struct Caso {
    int daño;
    float alfaA03s, alfaA06s;
  };
  // The alpha is the flash time left, capped at 1. A hit of 70 starts at 1.5 s: after 0.3 s 1.2
  // are left, shown as 1.0, and after 0.6 s 0.9. A hit of 69 starts at 1.0 s and shows 0.7, then
  // 0.4.
  for (const Caso& c : {Caso{70, 1.0f, 0.9f}, Caso{69, 0.7f, 0.4f}}) {
    SCOPED_TRACE(c.daño);
    // Without this the second row would start from the 30 health left by the first, and its 69
    // damage would kill the player.
    p.vida().SaludActual(100);
    p.vida().tiempoInvencible = 0;
    p.vida().RecivirDañoLocal(kSinJugador, c.daño);
    p.run(18);  // 0.3 s
    EXPECT_NEAR(destello.color.a, c.alfaA03s, 0.03f);
    p.run(18);
    EXPECT_NEAR(destello.color.a, c.alfaA06s, 0.03f);
    // That makes 96 frames, 1.6 s in all, which outlasts even the longer flash of 1.5 s.
    p.run(60);
    EXPECT_FALSE(destello.enabled());
  }
}

TEST_F(VidaEnMapa, HealthClimbsBackAfterTheDelayButNeverLowersOrRaisesAShield) {
  p.vida().RecivirDañoLocal(kSinJugador, 10);
  // Stops six frames, 0.1 s, short of the end of the delay.
  p.run(static_cast<int>(p.vida().tiempoEnRecuperarse * 60) - 6);
  EXPECT_EQ(p.vida().SaludActual(), 90);  // still waiting
  // About 54 of these frames fall after the delay: 0.9 s, or some three points at one every 0.3 s.
  // The bound of 94 leaves one point to spare.
  p.run(60);
  const int subida = p.vida().SaludActual();
  EXPECT_GT(subida, 90);
  EXPECT_LE(subida, 94);  // one point every 0.3 s
  p.run(600);
  EXPECT_EQ(p.vida().SaludActual(), 100);

  p.vida().SaludActual(200);  // the shield
  EXPECT_TRUE(p.at("Canvas/escudo")->activeSelf());
  p.run(600);
  EXPECT_EQ(p.vida().SaludActual(), 200);
  // The hit restarts the delay, but 150 is still above 100, where regeneration stops, so 15 s
  // later nothing has been added or taken away.
  p.vida().RecivirDañoLocal(kSinJugador, 50);
  p.run(900);
  EXPECT_EQ(p.vida().SaludActual(), 150);
  p.vida().SaludActual(100);
  EXPECT_FALSE(p.at("Canvas/escudo")->activeSelf());
}

TEST_F(VidaEnMapa, ACarShovesAboveSpeed10AndHurtsAbove30OnlyOncePerSecond) {
  // The player has to stand still first, because the shoves are measured as plain differences in
  // x.
  p.pararEn({-35, 1.1f, -30});
  CharacterController& cc = p.controlador();
  auto x = [&] { return p.jugador().transform().position().x; };
  const float x0 = x();
  p.vida().ContactoCarro(25, kSinJugador, vec3::right);  // a shove only
  // The shove is a tenth of the car's speed in metres: 25 gives 2.5 m, and 31 below gives 3.1 m.
  EXPECT_NEAR(x() - x0, 2.5f, 0.05f);
  EXPECT_EQ(p.vida().SaludActual(), 100);
  ASSERT_TRUE(cc.enabled());

  const float x1 = x();
  // No frame has run since the shove at 25, so a contact that does no damage must not start the
  // one-second wait. The damage is 31 + 20 = 51, which leaves 49.
  p.vida().ContactoCarro(31, 7, vec3::right);
  EXPECT_EQ(p.vida().SaludActual(), 49);  // the integer speed plus 20
  EXPECT_EQ(p.vida().netIdEmisor, 7u);    // the car's driver
  EXPECT_NEAR(x() - x1, 3.1f, 0.05f);
  // With invincibility ruled out, only the one-second wait can be what stops the next contact, and
  // it has to stop the shove as well as the damage.
  p.vida().tiempoInvencible = 0;
  const float x2 = x();
  p.vida().ContactoCarro(31, 7, vec3::right);  // within 1 s: nothing
  EXPECT_EQ(p.vida().SaludActual(), 49);
  EXPECT_NEAR(x(), x2, 1e-4f);
  // Just over the second; the next 51 damage then takes 49 to -2, which needs the health not to
  // have climbed meanwhile.
  p.run(62);
  p.vida().tiempoTranscurridoRecuperarse = 100;  // no regeneration in between
  p.vida().ContactoCarro(31, 7, vec3::right);
  EXPECT_EQ(p.vida().SaludActual(), -2);
}

TEST_F(VidaEnMapa, AgentBodiesAndFireballsHurtOnlyWhileThePlayerViewIsOn) {
  p.vida().ContactoCuerpoAgente();
  EXPECT_EQ(p.vida().SaludActual(), 80);
  EXPECT_EQ(p.vida().netIdEmisor, kSinJugador);
  p.vida().ContactoCuerpoAgente();  // within 0.5 s
  EXPECT_EQ(p.vida().SaludActual(), 80);
  // Forty frames, about 0.67 s, outlast the 0.5 s wait, so the refusal that follows comes from the
  // disabled camera.
  p.run(40);
  p.red->CamaraJugador->setEnabled(false);
  p.vida().ContactoBolaFuego();
  EXPECT_EQ(p.vida().SaludActual(), 80);
  p.red->CamaraJugador->setEnabled(true);
  // It hurts at once, with no frame in between, so a contact refused because of the camera must
  // not start a wait of its own. A fireball takes 18: 80 - 18 = 62.
  p.vida().ContactoBolaFuego();
  EXPECT_EQ(p.vida().SaludActual(), 62);
}

TEST_F(VidaEnMapa, ADeathWalksThePlayerHiddenToASpawnPointThatIsNotTheNearest) {
  // Repeated because the spawn point is drawn at random: a single death could miss the nearest
  // point by luck. From the second round on, the nearest point is the one the player has just
  // walked to.
  for (int muerte = 0; muerte < 4; ++muerte) {
    SCOPED_TRACE(muerte);
    const Vec3 lugar = p.jugador().transform().position();
    // Found before the hit, as the choice to avoid is the point nearest to where the player died.
    GameObject* cercano = masCercano(lugar);
    const int llegadas = p.count("rutina transportar");
    p.vida().tiempoInvencible = 0;
    const double muerta = p.world.time().time;
    p.vida().RecivirDañoLocal(kSinJugador, 150);
    // Health is not clamped at zero: 100 - 150 stays at -50 until the walk back begins.
    EXPECT_EQ(p.vida().SaludActual(), -50);
    EXPECT_EQ(p.vida().estado(), "dead");
    EXPECT_FLOAT_EQ(p.vida().tiempoInvencible, 3);
    p.vida().RecivirDañoLocal(kSinJugador, 10);  // dead: invincible
    EXPECT_EQ(p.vida().SaludActual(), -50);

    ASSERT_TRUE(p.runUntil([&] { return p.vida().caminandoDeVuelta(); }, 2));
    // The body lies for about 1.1 s before the walk. Health is back at 100 from the start of the
    // walk, while the player is still hidden and watched by the death camera.
    EXPECT_NEAR(p.world.time().time - muerta, 1.1, 0.05);
    EXPECT_EQ(p.vida().SaludActual(), 100);
    EXPECT_TRUE(p.red->camaraMuerte->activeSelf());
    EXPECT_FALSE(p.red->CamaraJugador->enabled());
    EXPECT_FALSE(p.vida().cuerpo->enabled());
    EXPECT_TRUE(p.movimiento().moverNavmeshAgent);
    EXPECT_TRUE(p.world.find("DeadPosition"));

    esperarLlegada(llegadas);
    // The arrival is noticed through its console line; the state is checked one frame later.
    p.run(1);
    EXPECT_EQ(p.vida().estado(), "alive");
    EXPECT_FALSE(p.red->camaraMuerte->activeSelf());
    EXPECT_TRUE(p.red->CamaraJugador->enabled());
    EXPECT_TRUE(p.vida().cuerpo->enabled());
    EXPECT_TRUE(p.controlador().enabled());
    EXPECT_FALSE(p.movimiento().moverNavmeshAgent);
    EXPECT_FALSE(p.world.find("DeadPosition"));
    GameObject* llegada = masCercano(p.jugador().transform().position());
    // The walk ends near the point and not exactly on it, so the point reached is taken as the
    // nearest one, with 3 m of slack.
    EXPECT_LE(math::distance(llegada->transform().position(), p.jugador().transform().position()), 3.0f);
    EXPECT_NE(llegada, cercano);
  }
}

// Dead, the player is watched from 9 m straight above; a drag orbits the camera around the
// place of death, 9 m away and looking at it: down the screen tilts it, across turns it.
TEST_F(VidaEnMapa, TheDeathCameraWatchesFromNineMetresAboveAndADragOrbitsIt) {
  p.vida().RecivirDañoLocal(kSinJugador, 150);
  ASSERT_TRUE(p.runUntil([&] { return p.vida().caminandoDeVuelta(); }, 2));
  // DeadPosition exists only while the player walks back, so it can be read only after the wait
  // above.
  const Vec3 muerte = p.world.find("DeadPosition")->transform().position();
  Transform& camara = p.red->camaraMuerte->transform();
  EXPECT_LT(math::distance(camara.position(), muerte + Vec3{0, 9, 0}), 0.01f);
  EXPECT_LT(math::angle(camara.forward(), vec3::down), 0.5f);

  const Screen& pantalla = p.world.service<Screen>();
  const float w = static_cast<float>(pantalla.width()), h = static_cast<float>(pantalla.height());
  auto mira = [&] {
    EXPECT_NEAR(math::distance(camara.position(), muerte), 9.0f, 0.01f);
    EXPECT_LT(math::angle(camara.forward(), muerte - camara.position()), 0.5f);
  };
  Input& entrada = p.entrada();
  // The touch gets a frame of its own before it moves, so the drag has a starting position to be
  // measured from.
  entrada.touchBegan(0, {w * 0.5f, h * 0.5f});
  p.run(1);
  entrada.touchMoved(0, {w * 0.5f, h * 0.75f});  // a quarter of the screen down: 45 degrees of tilt
  p.run(1);
  mira();
  EXPECT_NEAR(math::angle(camara.forward(), vec3::down), 45.0f, 0.5f);
  // The tilt has to come before the turn: from straight above the camera has no sideways offset,
  // and a turn round the vertical could not be measured. At 45 degrees it is about 6.4 m up and
  // 6.4 m out.
  const Vec3 antes = camara.position() - muerte;
  entrada.touchMoved(0, {w * 0.75f, h * 0.75f});  // a quarter across: 45 degrees round the vertical
  p.run(1);
  mira();
  const Vec3 despues = camara.position() - muerte;
  EXPECT_NEAR(despues.y, antes.y, 0.01f);
  EXPECT_NEAR(math::angle(Vec3{antes.x, 0, antes.z}, Vec3{despues.x, 0, despues.z}), 45.0f, 0.5f);
  entrada.touchEnded(0, {w * 0.75f, h * 0.75f});
  p.run(1);
  const Vec3 suelto = camara.position();
  p.run(5);
  EXPECT_LT(math::distance(camara.position(), suelto), 0.001f);  // let go, it stays
}

TEST_F(VidaEnMapa, FallingOutOfTheWorldKillsOnceTheInvincibilityHasRunOut) {
  p.vida().tiempoInvencible = 1;
  p.jugador().transform().setPosition({-35, -150, -35});
  // Half a second, so the one-second invincibility still holds although the player is already far
  // below the map.
  p.run(30);
  EXPECT_EQ(p.vida().SaludActual(), 100);
  ASSERT_TRUE(p.runUntil([&] { return p.vida().SaludActual() <= 0; }, 1));
  // The fall is dealt as a hit of 9999, taken from full health without clamping.
  EXPECT_EQ(p.vida().SaludActual(), 100 - 9999);
  // Back on the map: the walk starts far from the mesh, so the player is placed at its point.
  const int llegadas = p.count("rutina transportar");
  // The count was taken after the death, which is early enough: the walk back starts only about
  // 1.1 s later.
  esperarLlegada(llegadas);
  EXPECT_GT(p.jugador().transform().position().y, 0);
  EXPECT_EQ(p.vida().SaludActual(), 100);
}

TEST_F(VidaEnMapa, TheMatchEndLeavesThePlayerHiddenUnderTheDeathCamera) {
  p.red->partidaGlobal->finPartida(true);
  EXPECT_TRUE(p.red->finJuego);
  EXPECT_TRUE(p.red->camaraMuerte->activeSelf());
  EXPECT_FALSE(p.vida().cuerpo->enabled());
  EXPECT_TRUE(p.movimiento().moverNavmeshAgent);
  const int llegadas = p.count("rutina transportar");
  // Two seconds, longer than the 1.1 s a death waits before the walk, so a walk wrongly started
  // here would have had time to begin.
  p.run(120);
  EXPECT_EQ(p.count("rutina transportar"), llegadas);
  p.vida().RecivirDañoLocal(5, 50);
  EXPECT_EQ(p.vida().SaludActual(), 100);
}

TEST_F(VidaEnMapa, AnExplosionDeafensForThreeSecondsThenHearingComesBack) {
  AudioMixer& mezclador = p.world.service<AudioSystem>().mixer();
  p.vida().Ensordecer();
  EXPECT_TRUE(sonido("ruidoOido").isPlaying());
  EXPECT_EQ(mezclador.currentSnapshot(), "sordo");
  // 170 frames are 2.83 s and the 20 that follow make 3.17 s, so the two checks sit on either side
  // of the three seconds.
  p.run(170);
  EXPECT_EQ(mezclador.currentSnapshot(), "sordo");
  p.run(20);
  // The snapshot already bears its new name while the mixer is still blending towards it, hence
  // the separate check of the transition.
  EXPECT_EQ(mezclador.currentSnapshot(), "normal");
  EXPECT_TRUE(mezclador.transitioning());  // over 6 s
}

TEST_F(VidaEnMapa, StatusPrintsEveryPlayerWithCheats) {
  ASSERT_TRUE(p.world.service<Console>().execute("status"));
  // Exactly one line of each kind, because the host plays alone.
  EXPECT_EQ(p.count("status: scene=hangar"), 1);
  EXPECT_EQ(p.count("status: player " + std::to_string(id()) + " health=100 pos=("), 1);
  EXPECT_EQ(p.count("state=alive"), 1);
}

TEST(VidaJugadorTrampas, HurtNeedsAHostStartedWithCheats) {
  // The empty map replaces the default settings, which turn cheats on; that is why this test does
  // not use the fixture.
  PartidaSola p(std::map<std::string, std::string>{});
  ASSERT_TRUE(p.entrarMapa("hangar"));
  p.sinInvencibilidad();
  const std::string id = std::to_string(p.vida().netId());
  // execute returns true for a well-formed command even when the host refuses it; the refusal
  // shows only in the printed line and the unchanged health.
  ASSERT_TRUE(p.world.service<Console>().execute("hurt " + id + " 30"));
  EXPECT_EQ(p.vida().SaludActual(), 100);
  EXPECT_EQ(p.count("hurt refused: the host did not start with --cheats"), 1);
  ASSERT_TRUE(p.world.service<Console>().execute("status"));
  EXPECT_EQ(p.count("status: player"), 0);
  // Malformed commands, by contrast, make execute return false: missing arguments, player 0, a
  // negative id, or words in place of numbers.
  for (const char* malo : {"hurt", "hurt 0 10", "hurt x 10", "hurt 1 diez", "hurt -3 10"})
    EXPECT_FALSE(p.world.service<Console>().execute(malo)) << malo;
}

// Into a map the player waits at the map's waiting point, clear of its geometry, and walks from
// there to a spawn point on a whole path: no jump to the point at the end of a partial one.
TEST(VidaJugadorEspera, EachMapIsEnteredFromItsWaitingPointOnAWholePath) {
  for (const char* mapa : {"hangar", "fabrica"}) {
    SCOPED_TRACE(mapa);
    PartidaSola p;
    // The steps of entrarMapa are done by hand, since it returns only once the player has arrived
    // and this test has to watch the walk itself.
    p.red->partidaGlobal->modoJuego = modosJuego::Deathmatch;
    p.red->serverChangeScene(mapa);
    ASSERT_TRUE(p.runUntil([&] { return p.world.activeSceneName() == mapa && p.world.find("DeadPosition"); }, 10));
    const Vec3 espera = p.at("PuntoEspera")->transform().position();
    EXPECT_LT(math::distance(p.world.find("DeadPosition")->transform().position(), espera), 0.01f);
    NavMeshAgent& agente = *p.jugador().getComponent<NavMeshAgent>();
    int partes = 0;
    const int llegadas = p.count("rutina transportar");
    ASSERT_TRUE(p.runUntil([&] {
      // The condition also counts: it adds one each time it sees a settled path that is not
      // complete. Pending paths are skipped because their status is not final yet.
      if (agente.enabled() && !agente.pathPending() && agente.pathStatus() != NavPathStatus::Complete) ++partes;
      return p.count("rutina transportar") > llegadas;
    }, 30));
    EXPECT_EQ(partes, 0);
  }
}

TEST(VidaJugadorBattleRoyale, TheDropLandsSomewhereOnTheMapAndADeathIsFinal) {
  PartidaSola p;
  p.red->partidaGlobal->modoJuego = modosJuego::BattleRoyale;
  p.red->serverChangeScene("BattleRoyale");
  // The height is compared exactly because the drop sets it to 400. The wait must end on the frame
  // the drop begins, or the count of held frames below would come out short.
  ASSERT_TRUE(p.runUntil([&] { return p.jugador().transform().position().y == 400; }, 10));
  const Vec3 caida = p.jugador().transform().position();
  // The drop point holds for 8 frames whatever moves the player meanwhile, then lets go.
  int retenido = 0;
  for (int i = 0; i < 12; ++i) {
    // The player is moved away before every frame, so finding it at the drop point afterwards
    // means the hold put it back.
    p.jugador().transform().setPosition({1, 2, 3});
    p.run(1);
    if (p.jugador().transform().position() == caida) ++retenido;
  }
  EXPECT_EQ(retenido, 7);  // the frame it began in, then seven more
  // The loop ends with the player away from the drop point, so it is put back before the fall is
  // measured.
  p.jugador().transform().setPosition(caida);
  EXPECT_GE(caida.x, 200);
  EXPECT_LE(caida.x, 800);
  EXPECT_GE(caida.z, 200);
  EXPECT_LE(caida.z, 800);
  EXPECT_GT(caida.y, 390);
  EXPECT_FALSE(p.red->camaraMuerte->activeSelf());
  p.run(60);
  EXPECT_LT(p.jugador().transform().position().y, caida.y - 1);  // falling under the movement's gravity

  p.sinInvencibilidad();
  // Exactly 100 damage leaves 0, which already counts as dead; in this mode the state becomes
  // "out" instead of "dead" and the match ends for the player.
  p.vida().RecivirDañoLocal(kSinJugador, 100);
  EXPECT_EQ(p.vida().estado(), "out");
  EXPECT_TRUE(p.red->finJuego);
  EXPECT_FALSE(p.vida().cuerpo->enabled());
  EXPECT_FALSE(p.vida().puedeRecivirDaño);
  // Three seconds, well past the 1.1 s after which another mode would have begun the walk back and
  // restored the health.
  p.run(180);
  EXPECT_EQ(p.vida().SaludActual(), 0);  // no respawn
  // Invincibility and the end of the match are both lifted, so the last hit shows that the refusal
  // does not rest on either of them.
  p.vida().tiempoInvencible = 0;
  p.red->finJuego = false;
  p.vida().RecivirDañoLocal(kSinJugador, 10);  // out of this match
  EXPECT_EQ(p.vida().SaludActual(), 0);
}

}  // namespace
}  // namespace rf
