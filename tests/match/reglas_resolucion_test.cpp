// The resolution rules of the match settings on the display sizes the game must handle.
#include "match/reglasResolucion.hpp"

#include <gtest/gtest.h>

namespace rf {

// GoogleTest finds this through argument-dependent lookup, so it stands outside the unnamed
// namespace; a failed comparison then prints 1920x864.
void PrintTo(const TamañoPantalla& t, std::ostream* os) { *os << t.ancho << "x" << t.alto; }

namespace {

TEST(ReglasResolucion, NativeSizeAndOfferedOptionsByDisplay) {
  struct Caso {
    int w, h;
    TamañoPantalla nativa;
    int opciones;
    int seleccionSinGuardar;
  };
  // The width alone decides how many options are offered: 1279 gives one, 1280 gives two and 1920
  // gives three. The native size is capped at a width of 1920 with the height in proportion, as in
  // 1080 x 1920 / 2400 = 864.
  const Caso casos[] = {
      {2400, 1080, {1920, 864}, 3, 1},  // wide phone: capped at 1920, "720p (medium)" chosen
      {1600, 720, {1600, 720}, 2, 0},   // "720p (medium)" and "480p (low)"
      {1200, 540, {1200, 540}, 1, 0},   // "480p (low)" alone
      {1920, 1080, {1920, 1080}, 3, 1},
      {1280, 720, {1280, 720}, 2, 0},
      {1279, 720, {1279, 720}, 1, 0},
      {3840, 2160, {1920, 1080}, 3, 1},
      {2340, 1080, {1920, 886}, 3, 1},  // 1080 x 1920 / 2340 = 886.15, truncated
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Vec2 mejor = MejorResolucionPara(c.w, c.h);
    EXPECT_EQ(ResolucionPara("nativa", {c.w, c.h}, mejor), c.nativa);
    EXPECT_EQ(OpcionesOfrecidas(c.w), c.opciones);
    EXPECT_EQ(IndiceResolucionInicial("", c.opciones), c.seleccionSinGuardar);
  }
}

TEST(ReglasResolucion, StoredChoiceSelectsAnOptionOrLeavesTheDropDown) {
  // An empty optional means that the stored value selects nothing among the options offered, so
  // the drop-down stays as it is.
  const std::optional<int> sinCambio;
  struct Caso {
    const char* guardada;
    std::optional<int> n1, n2, n3;
  };
  // n1, n2 and n3 are the results with one, two and three options offered. A shorter list loses
  // its largest sizes first, so "480p (low)" moves from index 2 to index 1.
  const Caso casos[] = {
      {"", 0, 0, 1},
      {"1080p (high)", 0, 0, 0},
      {"720p (medium)", sinCambio, 0, 1},
      {"480p (low)", sinCambio, 1, 2},
      {"nativa", sinCambio, sinCambio, sinCambio},
      {"4K", sinCambio, sinCambio, sinCambio},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.guardada);
    EXPECT_EQ(IndiceResolucionInicial(c.guardada, 1), c.n1);
    EXPECT_EQ(IndiceResolucionInicial(c.guardada, 2), c.n2);
    EXPECT_EQ(IndiceResolucionInicial(c.guardada, 3), c.n3);
  }
}

TEST(ReglasResolucion, OptionsScaleDownToTheirWidthKeepingTheAspect) {
  // The third argument matters only for "nativa", which no row here uses; a row that took it by
  // mistake would give 1x1.
  const Vec2 ignorada{1, 1};
  struct Caso {
    const char* valor;
    TamañoPantalla actual;
    std::optional<TamañoPantalla> nuevo;
  };
  // Heights are truncated after scaling: 720 x 1280 / 1281 = 719.4 becomes 719, and 540 x 854 /
  // 1200 = 384.3 becomes 384. A value must match the whole option name, so "720p" gives no size.
  const Caso casos[] = {
      {"720p (medium)", {2340, 1080}, TamañoPantalla{1280, 590}},  // 590.77: truncated, not rounded
      {"720p (medium)", {1280, 720}, TamañoPantalla{1280, 720}},   // 1280 < 1281: kept
      {"720p (medium)", {1281, 720}, TamañoPantalla{1280, 719}},
      {"480p (low)", {1200, 540}, TamañoPantalla{854, 384}},
      {"480p (low)", {854, 480}, TamañoPantalla{854, 480}},
      {"480p (low)", {640, 360}, TamañoPantalla{640, 360}},  // never scaled up
      {"1080p (high)", {2400, 1080}, TamañoPantalla{1920, 864}},
      {"1080p (high)", {1920, 1080}, TamañoPantalla{1920, 1080}},
      {"", {1920, 1080}, std::nullopt},
      {"720p", {1920, 1080}, std::nullopt},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.valor) + " on " + std::to_string(c.actual.ancho));
    EXPECT_EQ(ResolucionPara(c.valor, c.actual, ignorada), c.nuevo);
  }
}

}  // namespace
}  // namespace rf
