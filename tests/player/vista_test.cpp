// The camera look on a host alone, in a map: the look command turns the view through the look
// field, slower over a target and at a scope's sensitivity while zoomed; shots lean the camera
// one at a time; explosions shake it and the look takes it back; the cheats aim and teleport.
#include "partida_prueba.hpp"
#include "player/AgitarCamara.hpp"
#include "player/SincronizarGiro.hpp"
#include "player/TouchField.hpp"
#include "player/VidaJugador.hpp"
#include "player/reglasSalud.hpp"
#include "player/Vista.hpp"
#include "ui/Crosshair.hpp"
#include "ui/eventoObjetivoDetectado.hpp"

namespace rf {
namespace {

class VistaJuego : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(p.entrarMapa("hangar"));
    vista = p.jugador().transform().find("root")->gameObject().getComponent<Vista>();
    ASSERT_NE(vista, nullptr);
    camara = &p.jugador().transform().find("root/camara")->gameObject();
    // Known sensitivities, whatever the preferences say.
    vista->sensibilidadTouchX = 0.3f;
    vista->sensibilidadTouchY = 0.2f;
    vista->sensibilidadTouchXLento = 0.1f;
    vista->sensibilidadTouchYLento = 0.05f;
  }
  // Yaw and pitch targets gained by one drag of (dx, dy) pixels, once it has been applied.
  Vec2 girar(float dx, float dy) {
    const float y0 = vista->yRot, x0 = vista->xRot;
    EXPECT_TRUE(p.world.service<Console>().execute("look " + std::to_string(dx) + " " + std::to_string(dy)));
    p.run(20);
    return {vista->yRot - y0, vista->xRot - x0};
  }
  float roll() const { return camara->transform().eulerAngles().z; }

  prueba::PartidaSola p;
  Vista* vista = nullptr;
  GameObject* camara = nullptr;
};

TEST_F(VistaJuego, ADragTurnsTheViewAndStatusShowsIt) {
  const Vec2 g = girar(100, -50);
  EXPECT_NEAR(g.x, 30, 1e-3f);
  EXPECT_NEAR(g.y, 10, 1e-3f);  // dragged down: looks down
  EXPECT_NEAR(math::deltaAngle(camara->transform().eulerAngles().y, vista->yRot), 0, 0.1f);
  EXPECT_NEAR(math::deltaAngle(camara->transform().eulerAngles().x, 10), 0, 0.1f);
  // The movement walks where the view looks.
  EXPECT_NEAR(math::angle(p.movimiento().camForward, Vec3{std::sin(vista->yRot * math::kDeg2Rad), 0,
                                                          std::cos(vista->yRot * math::kDeg2Rad)}),
              0, 0.5f);
  ASSERT_TRUE(p.world.service<Console>().execute("status"));
  char esperado[64];
  std::snprintf(esperado, sizeof esperado, "pitch=10.0 yaw=%.1f", math::repeat(vista->yRot, 360));
  EXPECT_EQ(p.count(esperado), 1) << esperado;
}

TEST_F(VistaJuego, SlowerOverATargetUntilTheCrosshairMeetsSomethingElse) {
  // The test alone reports targets: the crosshair's own ray would see whatever the map puts in view.
  for (Crosshair* c : p.world.findObjectsOfType<Crosshair>()) c->setEnabled(false);
  eventoObjetivoDetectado(p.world).raise(true);
  EXPECT_NEAR(girar(100, 0).x, 10, 1e-3f);
  // The sky reports nothing: still slow.
  EXPECT_NEAR(girar(100, 0).x, 10, 1e-3f);
  eventoObjetivoDetectado(p.world).raise(false);
  EXPECT_NEAR(girar(100, 0).x, 30, 1e-3f);
}

TEST_F(VistaJuego, AScopeSetsBothAxesAndIgnoresTheTargetUntilZoomingOut) {
  vista->CambiarSensibilidad(0.05f);
  eventoObjetivoDetectado(p.world).raise(true);
  const Vec2 g = girar(100, 100);
  EXPECT_NEAR(g.x, 5, 1e-3f);
  EXPECT_NEAR(g.y, -5, 1e-3f);
  vista->CambiarSensibilidad(0);
  eventoObjetivoDetectado(p.world).raise(false);
  EXPECT_NEAR(girar(100, 0).x, 30, 1e-3f);
}

TEST_F(VistaJuego, AShotLeansOnceAndComesBackLevel) {
  // A lean of 6 degrees at 120 degrees per second takes 3 frames each way.
  const auto lean = [&](bool otroDisparo) {
    vista->EfectoDisparo(6, 120, false, false);
    float maximo = 0;
    int cuadros = 0;
    while (vista->EjecutandoCorrutinaLadearCamara && cuadros < 600) {
      p.run(1);
      ++cuadros;
      const float r = roll() > 180 ? roll() - 360 : roll();
      maximo = std::max(maximo, r);
      if (otroDisparo && cuadros == 3) vista->EfectoDisparo(6, 120, true, false);
    }
    EXPECT_GE(maximo, 6) << "leans left by its degrees";
    EXPECT_LT(maximo, 9);
    EXPECT_NEAR(roll() > 180 ? roll() - 360 : roll(), 0, 1e-3f) << "back level";
    return cuadros;
  };
  const int uno = lean(false);
  EXPECT_GE(uno, 6);
  EXPECT_LT(uno, 20);
  EXPECT_EQ(lean(true), uno) << "a shot during a lean leaned again";
}

TEST_F(VistaJuego, AShakeTurnsTheCameraAndTheLookTakesItBack) {
  AgitarCamara* agitar = camara->getComponent<AgitarCamara>();
  ASSERT_NE(agitar, nullptr);
  agitar->AgitarCamaraEnUso(0.3f, 2, 0.3f);  // about 1 s of frames
  p.run(5);
  EXPECT_TRUE(agitar->agitando());
  EXPECT_GT(math::angle(camara->transform().localRotation(), Quat{1, 0, 0, 0}), 0.01f);
  p.run(60);
  EXPECT_FALSE(agitar->agitando());
  p.run(1);
  EXPECT_NEAR(math::angle(camara->transform().localRotation(), Quat{1, 0, 0, 0}), 0, 1e-3f);
}

TEST_F(VistaJuego, TeleportPlacesThePlayer) {
  ASSERT_TRUE(p.world.service<Console>().execute("teleport 4 3 -6"));
  p.run(1);
  EXPECT_LT(math::distance(p.jugador().transform().position(), {4, 3, -6}), 0.3f);
  EXPECT_FALSE(p.world.service<Console>().execute("teleport 1 nan 2"));
}

TEST_F(VistaJuego, ATeleportDuringTheWalkBackEndsTheWalkThere) {
  p.sinInvencibilidad();
  p.vida().RecivirDañoLocal(kSinJugador, 150);
  ASSERT_TRUE(p.runUntil([&] { return p.vida().caminandoDeVuelta(); }, 2));
  const int llegadas = p.count("rutina transportar");
  ASSERT_TRUE(p.world.service<Console>().execute("teleport 4 3 -6"));
  EXPECT_FALSE(p.vida().caminandoDeVuelta());
  EXPECT_EQ(p.count("rutina transportar"), llegadas + 1);
  p.run(120);  // long past the walk's next steps; it may only fall to the floor
  const Vec3 aqui = p.jugador().transform().position();
  EXPECT_LT(math::distance(Vec3{aqui.x, 0, aqui.z}, {4, 0, -6}), 0.3f);
  EXPECT_EQ(p.vida().estado(), "alive");
  EXPECT_TRUE(p.controlador().enabled());
}

TEST(VistaSinTrampas, CheatsAreRefused) {
  prueba::PartidaSola p(std::map<std::string, std::string>{});
  for (const char* linea : {"aim 1", "teleport 0 5 0"}) {
    EXPECT_FALSE(p.world.service<Console>().execute(linea)) << linea;
  }
  EXPECT_EQ(p.count("start this world with --cheats"), 2);
}

}  // namespace
}  // namespace rf
