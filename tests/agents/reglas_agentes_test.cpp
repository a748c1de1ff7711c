// The agents' rules as tables: the bar's colour bands, health after a hit, the grenade range and
// what a bot's shot does to what it hits, when a chase plans again and how long a look holds.
#include "agents/reglasAgentes.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace rf {
namespace {

TEST(ReglasAgentes, TheBarIsGreenAboveSevenTenthsYellowAboveFourTenthsElseRed) {
  // Both limits are strict: 141/200 is 0.705 and green, 140/200 is exactly 0.7 and already yellow,
  // 80/200 is exactly 0.4 and red. The rows out of 10 meet the same edges with another maximum, so
  // the ratio decides, not the points.
  struct Caso {
    int vida, maximo;
    ColorSalud color;
  } casos[] = {{200, 200, ColorSalud::Verde}, {141, 200, ColorSalud::Verde}, {140, 200, ColorSalud::Amarillo},
               {81, 200, ColorSalud::Amarillo}, {80, 200, ColorSalud::Rojo},  {0, 200, ColorSalud::Rojo},
               {7, 10, ColorSalud::Amarillo},   {4, 10, ColorSalud::Rojo}};
  for (const Caso& c : casos) EXPECT_EQ(ColorBarraSalud(c.vida, c.maximo), c.color) << c.vida << "/" << c.maximo;
}

TEST(ReglasAgentes, HealthStaysBetweenZeroAndTheMaximum) {
  EXPECT_EQ(VidaTrasDanio(200, 30, 200), 170);
  EXPECT_EQ(VidaTrasDanio(20, 500, 200), 0);
  // Negative damage heals, and 190 + 50 stops at the maximum.
  EXPECT_EQ(VidaTrasDanio(190, -50, 200), 200);
  EXPECT_EQ(VidaTrasDanio(5, 2147483647, 200), 0);
  // The lowest int: a plain 5 minus it would overflow, yet the result must be full health.
  EXPECT_EQ(VidaTrasDanio(5, -2147483647 - 1, 200), 200);
}

TEST(ReglasAgentes, GrenadesOnlyBetweenTwelveAndSixtyUnits) {
  EXPECT_FALSE(DistanciaLanzarGranada(12));
  EXPECT_TRUE(DistanciaLanzarGranada(12.01f));
  EXPECT_TRUE(DistanciaLanzarGranada(59.99f));
  EXPECT_FALSE(DistanciaLanzarGranada(60));
}

TEST(ReglasAgentes, ABotsHitIsClassifiedByNameThenTag) {
  // The "cuerpo" row tagged "jugador" fixes the order: the name wins over the tag.
  struct Caso {
    const char *nombre, *tag;
    GolpeZombi golpe;
  } casos[] = {{"cabeza", "Untagged", GolpeZombi::CabezaAgente},   {"cuerpo", "Untagged", GolpeZombi::CuerpoAgente},
               {"TorretaCollider", "", GolpeZombi::CuerpoAgente},  {"dragon(Clone)", "", GolpeZombi::CuerpoAgente},
               {"miraRoja", "", GolpeZombi::Jugador},              {"player(Clone)", "jugador", GolpeZombi::Jugador},
               {"cuerpo", "jugador", GolpeZombi::CuerpoAgente},    {"Pared", "concreto", GolpeZombi::Superficie},
               {"Avion", "Untagged", GolpeZombi::Nada}};
  for (const Caso& c : casos) EXPECT_EQ(ClasificarGolpeZombi(c.nombre, c.tag), c.golpe) << c.nombre << " " << c.tag;
  EXPECT_EQ(DanioZombiCabeza(25), 37);
  EXPECT_EQ(DanioZombiCuerpo(25), 75);
  EXPECT_FLOAT_EQ(DuracionRecarga(0.5f, 0.3f), 1.3f);
}

TEST(ReglasAgentes, AChaseAsksForANewPathAfterHalfAMetreNearAndATenthOfTheDistanceFar) {
  // A tenth of 3 is 0.3, raised to the floor of 0.5; at 5 the two meet. Negative, infinite and NaN
  // distances must give the floor too, since a chase could never move far enough to pass an
  // infinite threshold.
  struct Caso {
    float distancia, umbral;
  } casos[] = {{0, 0.5f}, {3, 0.5f}, {5, 0.5f}, {20, 2}, {80, 8}, {-1, 0.5f}, {INFINITY, 0.5f}, {NAN, 0.5f}};
  for (const Caso& c : casos) EXPECT_FLOAT_EQ(DistanciaRecalcularDestino(c.distancia), c.umbral) << c.distancia;
}

TEST(ReglasAgentes, ALookHoldsLongerWhileBothStandThanWhileTheyMove) {
  // The columns are the look's age, then how far bot and target have moved. A shift of 0.04 still
  // counts as standing, so 0.19 s holds; 0.06 does not, so 0.15 s is too old. Past half a unit
  // even 0.09 s fails, and a negative or NaN age never holds.
  struct Caso {
    float segundos, bot, blanco;
    bool vigente;
  } casos[] = {{0, 0, 0, true},          {0.19f, 0.04f, 0, true},  {0.21f, 0, 0, false},   {0.15f, 0, 0.06f, false},
               {0.09f, 0.3f, 0.49f, true}, {0.09f, 0.51f, 0, false}, {0.11f, 0.1f, 0.1f, false}, {-1, 0, 0, false},
               {NAN, 0, 0, false}};
  for (const Caso& c : casos)
    EXPECT_EQ(VistaVigente(c.segundos, c.bot, c.blanco), c.vigente) << c.segundos << " " << c.bot << " " << c.blanco;
}

}  // namespace
}  // namespace rf
