// The crosshair on the HUD in a map: one spread per firing interval, easing to the aim size and
// back, a hit marker that restarts from full opacity, style changes refused beyond the list, and
// the target report from its ray that the look hears.
#include "../player/partida_prueba.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "player/Vista.hpp"
#include "ui/Crosshair.hpp"
#include "ui/CrosshairStyle.hpp"
#include "ui/eventoObjetivoDetectado.hpp"

#include <optional>

namespace rf {
namespace {

class Mira : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(p.entrarMapa("hangar"));
    // The starting weapon picks its own style when it comes to hand: after that, the test's.
    ASSERT_TRUE(p.runUntil([&] { return p.count(" equips ") > 0; }, 10));
    mira = Crosshair::Instance(p.world).get();
    ASSERT_NE(mira, nullptr);
    ASSERT_TRUE(mira->isActiveAndEnabled());
    ASSERT_GE(mira->Crosshairs.size(), 3u);
    mira->Change(0);
  }
  float tamaño() const { return mira->RootContent->sizeDelta().x; }
  float alfa() const { return mira->m_HitAlpha->alpha; }
  const CrosshairStyle& estilo() const { return *mira->estiloActual(); }

  prueba::PartidaSola p;
  Crosshair* mira = nullptr;
};

TEST_F(Mira, TwoShotsWithinTheIntervalWidenTheMarkOnce) {
  const float reposo = mira->InitSizeDelta.x;
  const float disparo = estilo().OnFireScaleAmount;
  ASSERT_GT(disparo, reposo);
  mira->OnFire();
  EXPECT_FLOAT_EQ(tamaño(), disparo);
  p.run(2);
  const float encogido = tamaño();
  EXPECT_LT(encogido, disparo) << "eases back";
  mira->OnFire();  // within the interval
  EXPECT_FLOAT_EQ(tamaño(), encogido);
  p.run(static_cast<int>(mira->OnFireScaleRate * 60) + 1);
  mira->OnFire();
  EXPECT_FLOAT_EQ(tamaño(), disparo);
  p.run(90);
  EXPECT_NEAR(tamaño(), reposo, 0.5f);
}

TEST_F(Mira, AimingEasesToTheAimSizeAndBackAndAStaticStyleDoesNeither) {
  const float reposo = mira->InitSizeDelta.x;
  mira->OnAim(true);
  p.run(90);
  EXPECT_NEAR(tamaño(), estilo().OnAimScaleAmount, 0.5f);
  mira->OnAim(false);
  p.run(90);
  EXPECT_NEAR(tamaño(), reposo, 0.5f);

  int estatico = -1;
  for (std::size_t i = 0; i < mira->Crosshairs.size(); ++i)
    if (mira->Crosshairs[i]->isStatic) estatico = static_cast<int>(i);
  ASSERT_GE(estatico, 0) << "the scene has a static style";
  mira->OnFire();
  mira->Change(estatico);
  EXPECT_FLOAT_EQ(tamaño(), reposo) << "a static style is put back to rest";
  mira->OnAim(true);
  mira->OnFire();
  p.run(30);
  EXPECT_FALSE(mira->isAim);
  EXPECT_FLOAT_EQ(tamaño(), reposo);
}

TEST_F(Mira, AHitFlashesAndAHitWhileFadingStartsAgainFromFull) {
  EXPECT_FLOAT_EQ(alfa(), 0);
  mira->OnHit();
  p.run(1);
  EXPECT_NEAR(alfa(), 1, 0.05f);
  p.run(static_cast<int>(mira->Duration * 60 * 0.6f));
  const float desvaneciendo = alfa();
  EXPECT_LT(desvaneciendo, 0.9f);
  EXPECT_GT(mira->HitMarkerRoot->sizeDelta().x, mira->defaultHitSize.x) << "grows while it fades";
  mira->OnHit();
  p.run(1);
  EXPECT_GT(alfa(), desvaneciendo);
  EXPECT_NEAR(alfa(), 1, 0.05f);
  p.run(static_cast<int>(mira->Duration * 60) + 2);
  EXPECT_FLOAT_EQ(alfa(), 0);
}

TEST_F(Mira, AStyleBeyondTheListIsRefusedAndTheShownOneStays) {
  mira->Change(1);
  for (int id : {static_cast<int>(mira->Crosshairs.size()), 99, -1}) {
    mira->Change(id);
    EXPECT_EQ(mira->currentCross, 1) << id;
  }
  EXPECT_EQ(p.count("the id is more bigger that cross hair list length!"), 3);
  for (std::size_t i = 0; i < mira->Crosshairs.size(); ++i)
    EXPECT_EQ(mira->Crosshairs[i]->gameObject().activeSelf(), i == 1) << i;
}

// What lies ahead of the view decides the report, the tint and the look's slow-down.
TEST_F(Mira, TheRayReportsTargetsOnTheirLayerAndNothingForEmptySpace) {
  std::optional<bool> informe;
  eventoObjetivoDetectado(p.world).subscribe([&](bool o) { informe = o; });
  Vista& vista = *p.jugador().transform().find("root")->gameObject().getComponent<Vista>();
  Transform& camara = *p.jugador().transform().find("root/camara");
  GameObject* caja = nullptr;
  // A fresh box each time, made where it stands: a collider moved after it joined the physics
  // world is not what this test is about.
  const auto delante = [&](int capa, float distancia) {
    if (caja) p.world.destroyImmediate(caja);
    caja = p.world.createGameObject("cajaObjetivo");
    caja->setLayer(capa);
    caja->transform().setPositionAndRotation(camara.position() + camara.forward() * distancia, camara.rotation());
    caja->addComponent<BoxCollider>()->size = {1, 1, 0.2f};
  };
  const Color normal = mira->estiloActual()->defaultColors.at(0);
  const struct {
    const char* que;
    int capa;
    float distancia;
    std::optional<bool> esperado;
    bool slow;
    bool tinte;
  } casos[] = {
      {"a target's hit box", Crosshair::kCapaObjetivos, 1.5f, true, true, true},
      {"out of range: no report, the look stays slow", Crosshair::kCapaObjetivos, 1000, std::nullopt, true, false},
      {"a wall", 0, 1.5f, false, false, false},
      {"the target again", Crosshair::kCapaObjetivos, 1.5f, true, true, true},
  };
  mira->TargetDetectMaxDistance = 4;  // the hangar's walls are further than that
  for (const auto& c : casos) {
    delante(c.capa, c.distancia);
    // A frame without a physics step still sees the box where it was: let the move land first.
    p.run(3);
    informe.reset();
    p.run(20);
    EXPECT_EQ(informe, c.esperado) << c.que;
    EXPECT_EQ(vista.objetivo, c.slow) << c.que;
    const Color ahora = mira->estiloActual()->graphics.at(0)->color;
    const Color esperado = c.tinte ? mira->OnTargetFocusColor : normal;
    EXPECT_NEAR(ahora.r, esperado.r, 0.02f) << c.que;
    EXPECT_NEAR(ahora.g, esperado.g, 0.02f) << c.que;
  }
  EXPECT_EQ(p.count("cajaObjetivo"), 2) << "the target is named once each time it comes under the mark";
}

TEST_F(Mira, TheConsoleShowsAndDrivesIt) {
  ASSERT_TRUE(p.world.service<Console>().execute("crosshair style 1"));
  ASSERT_TRUE(p.world.service<Console>().execute("crosshair aim on"));
  p.run(90);
  ASSERT_TRUE(p.world.service<Console>().execute("crosshair"));
  char linea[96];
  std::snprintf(linea, sizeof linea, "crosshair: style=1 size=%.0fx%.0f aim=yes", estilo().OnAimScaleAmount,
                estilo().OnAimScaleAmount);
  EXPECT_EQ(p.count(linea), 1) << linea;
  EXPECT_FALSE(p.world.service<Console>().execute("crosshair spin"));
}

}  // namespace
}  // namespace rf
