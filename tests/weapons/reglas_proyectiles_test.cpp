// What a peer shows of an impact, by where it lies in that peer's own view, and which bullet a
// weapon kind fires.
#include "weapons/reglasProyectiles.hpp"

#include <gtest/gtest.h>

namespace rf {
namespace {

TEST(ReglasProyectiles, TheImpactTemplateFollowsTheViewAndTheDistance) {
  struct Caso {
    Vec3 vista;
    const char* esperado;  // null: nothing shown
  } casos[] = {
      {{0.5f, 0.5f, 10}, "metal"},             // in view, near: the surface's own
      {{0.5f, 0.5f, 35}, "metal"},             // 35 is still near
      {{0.5f, 0.5f, 50}, "impactoGenerico"},   // far: one generic effect, whatever the surface
      {{-0.1f, 1.1f, 2}, "metal"},             // the margin round the screen counts as in view
      {{-0.11f, 0.5f, 2}, "soloSonido"},       // just off screen and close: only heard
      {{0.5f, 0.5f, -5}, "soloSonido"},        // 5 behind
      {{0.5f, 0.5f, -8}, nullptr},             // 8 behind is no longer close
      {{0.5f, 0.5f, -20}, nullptr},            // 20 behind: nothing
      {{3, 0.5f, 20}, nullptr},                // far to one side
      {{0.5f, 0.5f, -0.1f}, "metal"},          // just behind the lens is still in view
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.vista.x << "," << c.vista.y << "," << c.vista.z);
    const std::optional<std::string> p = PlantillaImpacto(c.vista, "metal");
    if (c.esperado) {
      ASSERT_TRUE(p.has_value());
      EXPECT_EQ(*p, c.esperado);
    } else {
      EXPECT_FALSE(p.has_value());
    }
  }
}

TEST(ReglasProyectiles, OnlySurfacesAndBloodAreImpacts) {
  for (const char* t : {"sangre", "concreto", "ladrillo", "metal", "pasto", "vidrio", "agua", "madera", "tierra", "plastico"})
    EXPECT_TRUE(EsEtiquetaImpacto(t)) << t;
  // Other pools must not be named by a client's impact.
  for (const char* t : {"misilBazuka", "balaNormal", "impactoGenerico", "soloSonido", "", "jugador"})
    EXPECT_FALSE(EsEtiquetaImpacto(t)) << t;
}

TEST(ReglasProyectiles, EachKindFiresItsOwnProjectile) {
  for (int i = 0; i < kTiposArma; ++i) {
    const auto n = static_cast<nombreArma>(i);
    SCOPED_TRACE(NombreTipoArma(n));
    const char* bala = PlantillaBala(n);
    switch (n) {
      case nombreArma::bazuka:
      case nombreArma::phantom: EXPECT_EQ(bala, nullptr); EXPECT_TRUE(EsMisil(n)); break;
      case nombreArma::lanzaGranada: EXPECT_EQ(bala, nullptr); EXPECT_FALSE(EsMisil(n)); break;
      case nombreArma::revolver: EXPECT_STREQ(bala, "balaRevolver"); break;
      default: EXPECT_STREQ(bala, "balaNormal"); EXPECT_FALSE(EsMisil(n));
    }
  }
}

}  // namespace
}  // namespace rf
