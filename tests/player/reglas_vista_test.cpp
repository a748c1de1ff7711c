// The look's rules as tables: which finger looks, the sensitivities by resolution, the pitch
// clamp and the smoothing.
#include "player/reglasVista.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace rf {
namespace {

// The third field stays zero in every touch built here, so an expected drag can only come from
// PasoToque comparing a finger's positions between frames.
Touch toque(int id, Vec2 p, TouchPhase f) { return Touch{id, p, {0, 0}, f}; }

// Frames of touches fed to the look field (its edge at x = 500), and the drag after each.
struct Caso {
  const char* que;
  // cuadros[i] holds one frame's touches and arrastre[i] the drag expected after it; the loop
  // indexes both together, so the two lists need the same length.
  std::vector<std::vector<Touch>> cuadros;
  std::vector<Vec2> arrastre;
};

TEST(ReglasVista, TheLookFingerAndItsDrag) {
  using F = TouchPhase;
  // In the takeover row finger 0 still gives {10, 0} in the frame where finger 1 lands. In the
  // next frame finger 0 moves 40 more, yet the drag is finger 1's own step: {803 - 800, 304 - 300}
  // = {3, 4}.
  const Caso casos[] = {
      {"a finger from the joystick side never looks, even dragged across",
       {{toque(0, {100, 100}, F::Began)}, {toque(0, {600, 100}, F::Moved)}, {toque(0, {700, 150}, F::Moved)}},
       {{0, 0}, {0, 0}, {0, 0}}},
      {"a finger on the right drags by its movement, resting gives nothing",
       {{toque(0, {600, 100}, F::Began)}, {toque(0, {610, 95}, F::Moved)}, {toque(0, {610, 95}, F::Stationary)}},
       {{0, 0}, {10, -5}, {0, 0}}},
      {"lifting zeroes the drag in that frame",
       {{toque(0, {600, 100}, F::Began)}, {toque(0, {620, 100}, F::Moved)}, {toque(0, {640, 100}, F::Ended)}},
       {{0, 0}, {20, 0}, {0, 0}}},
      {"a second finger on the right takes over",
       {{toque(0, {600, 100}, F::Began)},
        {toque(0, {610, 100}, F::Moved), toque(1, {800, 300}, F::Began)},
        {toque(0, {650, 100}, F::Moved), toque(1, {803, 304}, F::Moved)}},
       {{0, 0}, {10, 0}, {3, 4}}},
      {"the joystick finger beside the look finger changes nothing",
       {{toque(0, {100, 100}, F::Began), toque(1, {600, 100}, F::Began)},
        {toque(0, {300, 200}, F::Moved), toque(1, {600, 110}, F::Moved)}},
       {{0, 0}, {0, 10}}},
      {"no touches at all", {{}}, {{0, 0}}},
  };
  for (const Caso& c : casos) {
    // The state is new for each row but kept across its frames, since PasoToque gets nothing else
    // that could tell it which finger looks and where it last was.
    EstadoToque e;
    for (std::size_t i = 0; i < c.cuadros.size(); ++i) {
      PasoToque(e, c.cuadros[i], 500, 1);
      EXPECT_EQ(e.TouchDist, c.arrastre[i]) << c.que << ", frame " << i;
    }
  }
}

TEST(ReglasVista, ALowResolutionScalesTheDrag) {
  EXPECT_FLOAT_EQ(EscalaToque("480p (low)"), 1.5f);
  EXPECT_FLOAT_EQ(EscalaToque("720p (medium)"), 1.0f);
  EXPECT_FLOAT_EQ(EscalaToque(""), 1.0f);
  EstadoToque e;
  // The first step only lets the finger claim the look; the second moves it by {10, 4}, which
  // times 1.5 gives {15, 6}.
  PasoToque(e, std::vector<Touch>{toque(2, {600, 100}, TouchPhase::Began)}, 500, EscalaToque("480p (low)"));
  PasoToque(e, std::vector<Touch>{toque(2, {610, 104}, TouchPhase::Moved)}, 500, EscalaToque("480p (low)"));
  EXPECT_EQ(e.TouchDist, (Vec2{15, 6}));
}

TEST(ReglasVista, SensitivitiesByResolution) {
  // At low and medium x is p, y and xLento are p - 0.1 and yLento is p - 0.2. At high x is p / 2 =
  // 0.15, y is 0.1 less, and the slow pair stays as the scene has it. An unlisted name such as 4K
  // keeps all four scene values.
  const Sensibilidades escena{0.9f, 0.8f, 0.7f, 0.6f};
  const struct {
    const char* resolucion;
    float p;
    Sensibilidades esperadas;
  } casos[] = {
      {"1080p (high)", 0.3f, {0.15f, 0.05f, 0.7f, 0.6f}},
      {"720p (medium)", 0.3f, {0.3f, 0.2f, 0.2f, 0.1f}},
      {"480p (low)", 0.5f, {0.5f, 0.4f, 0.4f, 0.3f}},
      {"", 0.3f, escena},
      {"4K", 0.3f, escena},
  };
  for (const auto& c : casos) {
    const Sensibilidades s = SensibilidadesPara(c.resolucion, c.p, escena);
    EXPECT_NEAR(s.x, c.esperadas.x, 1e-6f) << c.resolucion;
    EXPECT_NEAR(s.y, c.esperadas.y, 1e-6f) << c.resolucion;
    EXPECT_NEAR(s.xLento, c.esperadas.xLento, 1e-6f) << c.resolucion;
    EXPECT_NEAR(s.yLento, c.esperadas.yLento, 1e-6f) << c.resolucion;
  }
}

TEST(ReglasVista, PitchStaysWithinItsLimitsAndYawDoesNot) {
  EjesVista e;
  const float dt = 1.0f / 60;
  // Drags far up, far down and round and round.
  for (int i = 0; i < 120; ++i) {
    // Each frame asks for 400 * 0.2 = 80 degrees of pitch, so the clamp is reached within three
    // frames in either direction.
    PasoVista(e, {200, i < 60 ? 400.0f : -400.0f}, 0.3f, 0.2f, 0.03f, dt);
    EXPECT_GE(e.xRot, -85) << i;
    EXPECT_LE(e.xRot, 85) << i;
    EXPECT_GE(e.rotacionActualX, -85.001f) << i;
    EXPECT_LE(e.rotacionActualX, 85.001f) << i;
  }
  EXPECT_FLOAT_EQ(e.xRot, 85);  // a downward drag (negative y) ends looking down
  EXPECT_NEAR(e.yRot, 120 * 200 * 0.3f, 1e-2f);
  // The target yaw grows 60 degrees a frame up to 7200 and the smoothed one trails it; this bound
  // allows a little over three frames of lag.
  EXPECT_GT(e.rotacionActualY, 7000);
}

TEST(ReglasVista, TheTurnFollowsTheDragSmoothlyWithoutOvershoot) {
  EjesVista e;
  const float dt = 1.0f / 60;
  PasoVista(e, {100, 0}, 0.3f, 0.2f, 0.03f, dt);  // a 30 degree turn asked for at once
  EXPECT_FLOAT_EQ(e.yRot, 30);
  EXPECT_GT(e.rotacionActualY, 0);
  EXPECT_LT(e.rotacionActualY, 30) << "no smoothing";
  float antes = e.rotacionActualY;
  // With no drag the target stays at 30, so any movement left is the smoothing catching up: it
  // must neither step back nor pass 30.
  for (int i = 0; i < 12; ++i) {  // 0.2 s
    PasoVista(e, {0, 0}, 0.3f, 0.2f, 0.03f, dt);
    EXPECT_GE(e.rotacionActualY, antes) << i;
    EXPECT_LE(e.rotacionActualY, 30.0001f) << "overshoot at frame " << i;
    antes = e.rotacionActualY;
  }
  EXPECT_NEAR(e.rotacionActualY, 30, 0.3f);
}

}  // namespace
}  // namespace rf
