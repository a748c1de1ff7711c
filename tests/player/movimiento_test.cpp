// The local player on foot in a map: steering, speeds, jumps, crouching, the jetpack, the run
// marker and lock of the joystick, footsteps, the running icon, the head bob, and the sweep left
// out while it stands still.
#include "partida_prueba.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/image.hpp"
#include "player/FloatingJoystick.hpp"
#include "player/HeadBob.hpp"
#include "player/Pies.hpp"
#include "player/PropulsorJugador.hpp"

#include <cmath>
#include <functional>

namespace rf {
namespace {

using prueba::PartidaSola;

// Open ground in the hangar map, away from crates and walls.
const Vec3 kCampo{-35, 1.1f, -35};

// Each test gets a new fixture, and with it a new match, and starts standing on open ground in the
// hangar, able to take damage. Frames last 1/60 s, so the frame counts below are times: 30 frames
// are half a second.
class Movimiento : public testing::Test {
protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so the tests can rely on the map being
    // loaded and the player being grounded.
    ASSERT_TRUE(p.entrarMapa("hangar"));
    p.sinInvencibilidad();
    p.pararEn(kCampo);
    ASSERT_TRUE(p.controlador().isGrounded());
  }
  void TearDown() override { p.entrada().setStick({0, 0}); }
  Vec3 pos() { return p.jugador().transform().position(); }
  Vec3 vel() { return p.controlador().velocity(); }
  // Horizontal speed only: falling and jumping do not count.
  float rapidez() { return std::hypot(vel().x, vel().z); }
  // Pushes the stick forward (running when `corriendo`) for `frames` frames.
  void avanzar(bool corriendo, int frames) {
    // Stick and button stay held on return, so later p.run calls keep the player moving until
    // parar() lets go of both.
    if (corriendo) p.pulsar("Correr");
    p.entrada().setStick({0, 1});
    p.run(frames);
  }
  void parar() {
    p.entrada().setStick({0, 0});
    p.soltar("Correr");
    p.run(20);
  }
  // A tap takes two frames, one pressed and one released; the jump timings below count both.
  void tocar(const char* boton) {
    p.pulsar(boton);
    p.run(1);
    p.soltar(boton);
    p.run(1);
  }
  ControladorJugador& cj() { return p.movimiento(); }

  PartidaSola p;
};

TEST_F(Movimiento, SpeedsWalkRunFireAndWeapon) {
  struct Caso {
    const char* nombre;
    float caminar;       // the weapon's walking speed
    bool corriendo, disparando;
    float esperada;
  };
  // Running adds 3 to the weapon's walking speed (5 gives 8, 4 gives 7), and firing while running
  // falls back to the walking speed.
  const Caso casos[] = {{"walk", 5, false, false, 5}, {"run", 5, true, false, 8},
                        {"firing drops running to walking", 5, true, true, 5},
                        {"a weapon walking at 4 runs at 7", 4, true, false, 7}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    p.pararEn(kCampo);
    cj().CambiarVelocidadMovimiento(c.caminar);
    if (c.disparando) p.pulsar("Disparar");
    avanzar(c.corriendo, 30);
    EXPECT_NEAR(rapidez(), c.esperada, 0.05f);
    EXPECT_FLOAT_EQ(cj().velocidadJugador, c.esperada);
    // True just in the rows that expect the current running speed, the second and the fourth; the
    // firing row holds the run button and must still report false.
    EXPECT_EQ(cj().VelocidadCorriendo(), c.esperada == cj().velocidadCorrer);
    EXPECT_TRUE(cj().EstaMoviendoce);
    EXPECT_NEAR(pos().x, kCampo.x, 0.05f);  // the camera looks along +Z
    p.soltar("Disparar");
    parar();
  }
}

TEST_F(Movimiento, AtZeroHealthTheJoystickIsIgnoredButGravityStillPulls) {
  // The 20 frames below are a third of a second, so the checks run before the player comes back.
  // From rest at 15 m/s² that is about 0.8 m of fall, past the 0.5 m asked for.
  p.vida().RecivirDañoLocal(kSinJugador, 100);  // dead: back in 1.1 s
  p.jugador().transform().setPosition(kCampo + Vec3{0, 4, 0});
  avanzar(true, 20);
  EXPECT_NEAR(pos().z, kCampo.z, 1e-3f);
  EXPECT_FALSE(cj().EstaMoviendoce);
  EXPECT_LT(pos().y, kCampo.y + 3.5f);
}

TEST_F(Movimiento, TheJetpackClimbsAtMost6AndGravityTakesOverOnRelease) {
  cj().puedeVolar = true;
  p.pulsar("Volar");
  // 1.5 s: long enough to reach the top speed, and short of the 3 s after which the jetpack locks
  // out.
  p.run(90);
  EXPECT_NEAR(vel().y, 6, 0.05f);
  EXPECT_FLOAT_EQ(cj().velocidadCaida, 6);
  EXPECT_TRUE(p.jugador().getComponent<PropulsorJugador>()->estaVolando);
  EXPECT_TRUE(cj().estaVolando);
  const float altura = pos().y;
  p.soltar("Volar");
  p.run(12);  // 0.2 s of gravity from 6 m/s
  EXPECT_NEAR(vel().y, 6 - 15 * 0.2f, 0.3f);
  // At about 3 m/s the player is still rising, so it must be higher than at the release.
  EXPECT_GT(pos().y, altura);
  EXPECT_FALSE(p.jugador().getComponent<PropulsorJugador>()->estaVolando);
}

TEST_F(Movimiento, WithoutTheModesPermissionTheJetpackDoesNothing) {
  // puedeVolar is left as the map set it; the button alone must neither lift the player nor count
  // flying time.
  p.pulsar("Volar");
  p.run(30);
  EXPECT_LT(pos().y, kCampo.y + 0.05f);
  EXPECT_FLOAT_EQ(cj().tiempoVolando, 0);
}

TEST_F(Movimiento, AfterThreeSecondsOfFlightTheGaugeTurnsRedForASecond) {
  cj().puedeVolar = true;
  Image& barra = *cj().ValorProgresorRadial;
  EXPECT_EQ(barra.type, ImageType::Filled);
  p.pulsar("Volar");
  const double inicio = p.world.time().time;
  // The button is held from here to the end of the test, so the lockout and the return to flight
  // both happen without a new press.
  ASSERT_TRUE(p.runUntil([&] { return !cj().puedeVolarNuevamente; }, 4));
  EXPECT_NEAR(p.world.time().time - inicio, 3.0, 0.05);
  const double bloqueo = p.world.time().time;
  EXPECT_EQ(barra.color, Color::red());
  EXPECT_NEAR(barra.fillAmount(), 0, 0.02f);
  p.run(30);  // held, but locked out: falling, the fuel recharging
  EXPECT_FALSE(p.jugador().getComponent<PropulsorJugador>()->estaVolando);
  // Falling from 6 m/s at 15 m/s² for half a second gives about -1.5 m/s.
  EXPECT_LT(vel().y, 0);
  EXPECT_NEAR(barra.fillAmount(), 0.5f / 9, 0.01f);  // a full tank refills in 9 s
  ASSERT_TRUE(p.runUntil([&] { return cj().puedeVolarNuevamente; }, 1.1));
  EXPECT_NEAR(p.world.time().time - bloqueo, 1.0, 1.5 / 60);  // a second, to the frame
  EXPECT_EQ(barra.color, Color::white());
  p.run(2);  // still held: flying again
  EXPECT_TRUE(p.jugador().getComponent<PropulsorJugador>()->estaVolando);
}

TEST_F(Movimiento, JumpsNeedThePressWithinATenthAndComeEveryThreeTenthsAtMost) {
  p.pulsar("Brincar");
  p.run(2);
  // Gravity takes 0.25 m/s a frame, so the tolerance leaves room for one frame of it.
  EXPECT_NEAR(vel().y, 6.5f, 0.3f);
  // Held: it jumps again each time it lands.
  std::vector<double> saltos{p.world.time().time};
  // Starts true because the first jump is already rising and its time is already in saltos; only a
  // change from not rising to rising adds an entry.
  bool subia = true;
  // Four seconds. A jump at 6.5 m/s under 15 m/s² lasts about 0.87 s, so several landings fit.
  for (int i = 0; i < 240; ++i) {
    p.run(1);
    const bool sube = vel().y > 3;
    if (sube && !subia) saltos.push_back(p.world.time().time);
    subia = sube;
  }
  p.soltar("Brincar");
  ASSERT_GE(saltos.size(), 3u);
  for (std::size_t i = 1; i < saltos.size(); ++i) EXPECT_GE(saltos[i] - saltos[i - 1], 0.3);

  // A second press 0.2 s into a jump is not taken (cooldown); at 0.35 s it is.
  p.pararEn(kCampo);
  // The first press falls on frame 1, the second on frame 13 (12 frames, 0.2 s later) and the
  // third on frame 22 (21 frames, 0.35 s later). Changing the run lengths between them moves the
  // presses across the 0.3 s limit.
  tocar("Brincar");
  p.run(10);
  tocar("Brincar");
  EXPECT_FALSE(cj().brincando);
  p.run(7);
  tocar("Brincar");
  // The player is still in the air here: brincando shows that the press was taken, not that a new
  // jump has begun.
  EXPECT_TRUE(cj().brincando);

  // Pressed in the air long before landing: no jump when it lands.
  p.pararEn(kCampo);
  p.jugador().transform().setPosition(kCampo + Vec3{0, 5, 0});
  p.run(6);
  // A 5 m fall takes about 0.8 s and this tap comes about 0.1 s into it, so the press is far older
  // than a tenth of a second on landing.
  tocar("Brincar");
  ASSERT_TRUE(p.runUntil([&] { return p.controlador().isGrounded(); }, 2));
  // Had the old press been kept, the player would now be over a metre up, half a second into a
  // jump.
  p.run(30);
  EXPECT_TRUE(p.controlador().isGrounded());
  EXPECT_LT(pos().y, kCampo.y + 0.05f);
}

TEST_F(Movimiento, CrouchingIsRefusedAtSevenOrFasterAndInTheAir) {
  struct Caso {
    const char* nombre;
    float caminar;
    bool corriendo, enElAire;
    bool agacha;
  };
  // The limit is on speed, not on the run button: walking at 7.2 is refused as well. The running
  // row moves at 8.
  const Caso casos[] = {{"standing still", 5, false, false, true}, {"walking at 6.8", 6.8f, false, false, true},
                        {"walking at 7.2", 7.2f, false, false, false}, {"running", 5, true, false, false},
                        {"in the air", 5, false, true, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    p.pararEn(kCampo);
    cj().CambiarVelocidadMovimiento(c.caminar);
    // The stick stays pushed, so the crouch is asked for at full speed; the standing and airborne
    // rows skip this.
    if (c.caminar != 5 || c.corriendo) avanzar(c.corriendo, 20);
    if (c.enElAire) {
      // A fall from 6 m takes about 0.9 s, and the checks come 22 frames after the lift, while the
      // player is still in the air.
      p.jugador().transform().setPosition(kCampo + Vec3{0, 6, 0});
      p.run(5);
    }
    tocar("Agacharse");
    p.run(15);
    EXPECT_EQ(cj().agachado(), c.agacha);
    EXPECT_FLOAT_EQ(p.controlador().height, c.agacha ? 1.0f : 2.0f);
    parar();
    // The same button toggles the crouch, and the posture would otherwise carry over into the next
    // row.
    if (cj().agachado()) {
      tocar("Agacharse");  // stands up again
      p.run(15);
      EXPECT_FLOAT_EQ(p.controlador().height, 2.0f);
    }
  }
}

TEST_F(Movimiento, CrouchedThePlayerMovesSlowlyAndRunningOrJumpingStandsItUp) {
  tocar("Agacharse");
  p.run(15);
  ASSERT_TRUE(cj().agachado());
  avanzar(false, 20);
  EXPECT_NEAR(rapidez(), 2, 0.05f);
  EXPECT_TRUE(cj().VelocidadCaminandoDespacio());
  // The stick is still forward from avanzar, so this turns the crouched walk straight into a run.
  p.pulsar("Correr");
  p.run(15);
  EXPECT_FALSE(cj().agachado());
  EXPECT_TRUE(cj().VelocidadCorriendo());
  parar();
  tocar("Agacharse");
  p.run(15);
  ASSERT_TRUE(cj().agachado());
  tocar("Brincar");
  p.run(15);
  EXPECT_FLOAT_EQ(p.controlador().height, 2.0f);
}

TEST_F(Movimiento, OnGroundWithoutASurfaceTagFootstepsAlternateTheEarthPair) {
  Pies& pies = *p.jugador().getComponent<Pies>();
  AudioSource& fuente = *pies.AudioSource;
  // Steps one frame at a time and notes the clip when it differs from the last one noted. One clip
  // repeated would give a single entry, so the size checks below are what show the two clips
  // taking turns.
  auto secuencia = [&](int frames) {
    std::vector<std::string> clips;
    for (int i = 0; i < frames; ++i) {
      p.run(1);
      const std::string c = fuente.clip() ? fuente.clip()->name : "";
      if (fuente.isPlaying() && (clips.empty() || clips.back() != c)) clips.push_back(c);
    }
    return clips;
  };
  avanzar(false, 10);
  const std::vector<std::string> hormigon = secuencia(60);
  ASSERT_GE(hormigon.size(), 4u);
  // Names are checked from the second entry on; in the later loop the first one may still be a
  // concrete step begun before the tag changed.
  for (std::size_t i = 1; i < hormigon.size(); ++i) {
    EXPECT_TRUE(hormigon[i] == "concreto1" || hormigon[i] == "concreto2") << hormigon[i];
    EXPECT_NE(hormigon[i], hormigon[i - 1]);
  }

  // Done while the player keeps walking, so the surface has to be noticed during the walk.
  p.at("Suelo/Pista")->setTag("Untagged");
  const std::vector<std::string> tierra = secuencia(60);
  ASSERT_GE(tierra.size(), 4u);
  EXPECT_EQ(pies.superficie(), Pies::Superficie::Tierra);
  for (std::size_t i = 1; i < tierra.size(); ++i) {
    EXPECT_TRUE(tierra[i] == "tierra1" || tierra[i] == "tierra2") << tierra[i];
    EXPECT_NE(tierra[i], tierra[i - 1]);
  }
  parar();
  const std::vector<std::string> quieto = secuencia(30);
  // The last step may still ring out after stopping, so a recorded clip is accepted provided the
  // source is silent by the end.
  EXPECT_TRUE(quieto.empty() || !fuente.isPlaying());
}

TEST_F(Movimiento, TheRunningIconShowsOnlyWhileRunningAndMoving) {
  Image& icono = *p.at("Canvas/correr")->getComponent<Image>();
  avanzar(false, 10);
  EXPECT_FALSE(icono.enabled());
  p.pulsar("Correr");
  p.run(10);
  EXPECT_TRUE(icono.enabled());
  parar();
  EXPECT_FALSE(icono.enabled());
}

TEST_F(Movimiento, RunningOnTheGroundBobsTheCameraAndWalkingLeavesItAtRest) {
  HeadBob& bob = *p.jugador().getComponentInChildren<HeadBob>();
  Transform& camara = bob.transform();
  // Height range of the camera over the given frames, in local space so that the player's own
  // movement does not count.
  auto recorrido = [&](int frames) {
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < frames; ++i) {
      p.run(1);
      lo = std::min(lo, camara.localPosition().y);
      hi = std::max(hi, camara.localPosition().y);
    }
    return hi - lo;
  };
  avanzar(false, 60);
  EXPECT_LT(recorrido(60), 0.005f);
  p.pulsar("Correr");
  EXPECT_GT(recorrido(60), 0.03f);
  EXPECT_TRUE(bob.isSmoothGrounded);
  EXPECT_TRUE(bob.corriendo);
  parar();
  // The camera eases back to its rest height, so it gets two seconds before the check.
  p.run(120);
  EXPECT_NEAR(camara.localPosition().y, bob.posicionReposo.y, 0.005f);
}

// Standing still on fixed ground the controller is not swept every frame; anything that could
// take the ground away or move the player brings the sweep back in the very next frame.
TEST_F(Movimiento, StandingStillLeavesTheSweepOutUntilTheGroundOrThePlayerChanges) {
  // A layer used for the slab alone, so that ignoring it takes away the slab and not the map's
  // ground.
  constexpr int kCapaLosa = 9;
  Physics& fisica = p.world.service<Physics>();
  // Each change removes the support or leaves the player above it, so in every case the player
  // must start to fall.
  const struct {
    const char* que;
    std::function<void(GameObject& losa)> cambio;
  } casos[] = {
      {"the slab is destroyed", [&](GameObject& l) { p.world.destroy(&l); }},
      {"the slab is deactivated", [](GameObject& l) { l.setActive(false); }},
      {"its collider is switched off", [](GameObject& l) { l.getComponent<BoxCollider>()->setEnabled(false); }},
      {"its collider turns into a trigger", [](GameObject& l) { l.getComponent<BoxCollider>()->isTrigger = true; }},
      {"the slab sinks", [](GameObject& l) { l.transform().setPosition(l.transform().position() - Vec3{0, 0.5f, 0}); }},
      {"its layer stops colliding with the player's",
       [&](GameObject&) { fisica.ignoreLayerCollision(p.jugador().layer(), kCapaLosa); }},
      {"the player is lifted", [&](GameObject&) { p.jugador().transform().setPosition(pos() + Vec3{0, 0.5f, 0}); }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.que);
    // Held by Ref because the first case destroys the slab; the cleanup asks losa.get() before
    // destroying it.
    const Ref<GameObject> losa = p.world.createGameObject("losa");
    losa->setLayer(kCapaLosa);
    // With a thickness of 0.5 the slab's top is 1.75 m above kCampo, and the player is set down
    // from 3 m.
    losa->transform().setPosition(kCampo + Vec3{0, 1.5f, 0});
    losa->addComponent<BoxCollider>()->size = {4, 0.5f, 4};
    p.pararEn(kCampo + Vec3{0, 3, 0});
    p.run(30);
    ASSERT_TRUE(p.controlador().isGrounded());
    ASSERT_TRUE(cj().enReposo());
    ASSERT_GT(pos().y, kCampo.y + 1);  // on the slab

    // At rest: one real move each kSegundosReposo, the player stays exactly where it is.
    const Vec3 quieto = pos();
    // Counters are compared by difference, since they have been running since earlier cases. Over
    // 60 frames, at most 3 sweeps and at least 57 skipped ones are accepted.
    const std::uint64_t barridos = cj().barridos(), ahorrados = cj().ahorrados();
    p.run(60);
    EXPECT_EQ(pos(), quieto);
    EXPECT_LE(cj().barridos() - barridos, 3u);
    EXPECT_GE(cj().ahorrados() - ahorrados, 57u);

    // Just after a periodic move, so that only the change itself can bring the next one.
    const std::uint64_t hecho = cj().barridos();
    ASSERT_TRUE(p.runUntil([&] { return cj().barridos() > hecho; }, 1));
    caso.cambio(*losa);
    // Read after the change, so the lifted player is measured from its new height. Five frames of
    // gravity give about 0.05 m of fall, over twice the 0.02 m asked for.
    const float desde = pos().y;
    p.run(5);
    EXPECT_LT(pos().y, desde - 0.02f) << "it stayed up";

    // The collision matrix belongs to the world and outlasts the slab; without this the next
    // case's slab would not hold the player.
    fisica.ignoreLayerCollision(p.jugador().layer(), kCapaLosa, false);
    if (GameObject* l = losa.get()) p.world.destroy(l);
    p.pararEn(kCampo);
  }
}

// The joystick on the on-foot canvas, driven by a finger.
class JoystickCorrer : public Movimiento {
protected:
  FloatingJoystick& stick() { return *p.at("Canvas/Floating Joystick")->getComponent<FloatingJoystick>(); }
  float alturaMarcador(const Ref<RectTransform>& m) { return m->screenPosition().y; }
  Vec2 centro() { return stick().background->screenPosition(); }
  // Moves finger 5, the one the test puts down first, and runs a frame so that the stick sees it.
  void mover(Vec2 a) {
    p.entrada().touchMoved(5, a);
    p.run(1);
  }
};

TEST_F(JoystickCorrer, PastTheRunMarkerItRunsAndLiftedPastTheLockItKeepsRunning) {
  // The menu canvas leaves the screen a few seconds into the map.
  ASSERT_TRUE(p.runUntil([&] { return !p.red->MasterCanvas->activeSelf(); }, 6));
  p.entrada().touchBegan(5, {200, 160});
  p.run(1);
  ASSERT_TRUE(stick().isHeld());
  const Vec2 c = centro();
  // Five units below the marker and then five above bracket the threshold; x stays at the centre,
  // so the push is straight up.
  mover({c.x, alturaMarcador(stick().Correr) - 5});
  EXPECT_FALSE(stick().Top);
  mover({c.x, alturaMarcador(stick().Correr) + 5});
  EXPECT_TRUE(stick().Top);
  EXPECT_TRUE(stick().ImgCandado->enabled());
  p.run(20);
  EXPECT_TRUE(cj().VelocidadCorriendo());

  // Let go above the lock: the push and the running stay, hands-free.
  mover({c.x, alturaMarcador(stick().Candado) + 5});
  p.entrada().touchEnded(5, {c.x, alturaMarcador(stick().Candado) + 5});
  p.run(20);
  EXPECT_FALSE(stick().isHeld());
  EXPECT_TRUE(stick().bloqueado());
  EXPECT_TRUE(stick().Top);
  // No finger is down, so this full push comes from the lock alone.
  EXPECT_NEAR(stick().vertical(), 1, 1e-4f);
  EXPECT_TRUE(stick().background->gameObject().activeSelf());
  EXPECT_NEAR(rapidez(), 8, 0.05f);

  // A new finger takes over; lifted below the lock it lets go.
  p.entrada().touchBegan(6, {200, 160});
  p.run(1);
  EXPECT_FALSE(stick().bloqueado());
  const Vec2 c2 = centro();
  p.entrada().touchMoved(6, {c2.x, alturaMarcador(stick().Correr) + 5});
  p.run(1);
  EXPECT_TRUE(stick().Top);
  // Above the run marker but below the lock: running ends with the touch, because only a release
  // past the lock keeps it.
  p.entrada().touchEnded(6, {c2.x, alturaMarcador(stick().Correr) + 5});
  p.run(20);
  EXPECT_FALSE(stick().Top);
  EXPECT_FALSE(stick().ImgCandado->enabled());
  EXPECT_EQ(stick().direction(), (Vec2{0, 0}));
  EXPECT_LT(rapidez(), 0.1f);
}

}  // namespace
}  // namespace rf
