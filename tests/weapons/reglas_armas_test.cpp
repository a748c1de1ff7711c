// The weapon rules as tables: ids, reload and ammunition pick-up arithmetic, damage numbers, the
// surfaces that show impacts, the pick-up choice and the ladder.
#include "weapons/reglasArmas.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace rf {
namespace {

using Modo = ControladorPartidaGlobal::modosJuego;

// The id is 1000 plus 100 per network id plus an optional second number: player 3 with 11 gives
// 1000 + 300 + 11 = 1311. Left out, that number counts as 0. Ids from 1000 up are read as player
// copies, so ids below that stay free for other weapons.
TEST(ReglasArmas, PlayerCopiesAreNumberedFromTheirNetworkId) {
  EXPECT_EQ(IdArmaJugador(1), 1100);
  EXPECT_EQ(IdArmaJugador(3, 11), 1311);
  EXPECT_FALSE(EsCopiaJugador(999));
  EXPECT_TRUE(EsCopiaJugador(1000));
}

// What moves is the smaller of the gap in the magazine and the reserve, so the total is kept:
// 5/100 with room for 30 moves 25 and leaves 30/75.
TEST(ReglasArmas, AReloadFillsFromTheReserveAsFarAsItGoes) {
  struct Caso {
    Municion antes;
    int maxima;
    Municion despues;
  };
  const Caso casos[] = {
      {{5, 100}, 30, {30, 75}},  // plenty in reserve
      {{5, 10}, 30, {15, 0}},    // the reserve runs out
      {{5, 25}, 30, {30, 0}},    // exactly what is missing
      {{30, 50}, 30, {30, 50}},  // full: nothing moves
      {{0, 0}, 30, {0, 0}},      // both empty
      {{0, 1}, 1, {1, 0}},       // a one-round rifle
  };
  for (const Caso& c : casos)
    EXPECT_EQ(MunicionTrasRecargar(c.antes, c.maxima), c.despues) << c.antes.actual << "/" << c.antes.reserva;
}

// The result is the new reserve, not the amount taken: 80 + 30 would be 110 and is cut to 90.
TEST(ReglasArmas, AmmunitionFromTheGroundStopsAtTheLargestReserve) {
  EXPECT_EQ(ReservaTrasAgregar(10, 90, 30), 40);
  EXPECT_EQ(ReservaTrasAgregar(80, 90, 30), 90);
  EXPECT_EQ(ReservaTrasAgregar(90, 90, 30), std::nullopt);  // full: the weapon stays on the ground
  // Even the largest int ends at the cap.
  EXPECT_EQ(ReservaTrasAgregar(0, 90, std::numeric_limits<int>::max()), 90);
  // A negative amount takes nothing away, and still returns a value because the reserve has room.
  EXPECT_EQ(ReservaTrasAgregar(10, 90, -5), 10);
}

// A head hit counts one and a half times and a driver's a quarter, both rounded down: 25 gives
// 37.5, so 37, and 3 gives 0.75, so a weak hit does a driver no damage.
TEST(ReglasArmas, HeadHitsAndDriversTakeTheirShareOfTheDamage) {
  EXPECT_EQ(DañoCabeza(25), 37);
  EXPECT_EQ(DañoCabeza(90), 135);
  EXPECT_EQ(DañoConductor(30), 7);
  EXPECT_EQ(DañoConductor(3), 0);
}

// The match is exact, case included: "metal" passes and "Metal" does not.
TEST(ReglasArmas, OnlyTheListedSurfacesShowAnImpact) {
  for (const char* tag : {"concreto", "ladrillo", "metal", "pasto", "vidrio", "agua", "madera", "tierra", "plastico"})
    EXPECT_TRUE(EsSuperficieConImpacto(tag)) << tag;
  for (const char* tag : {"", "Untagged", "Respawn", "arma", "hojas", "Metal"})
    EXPECT_FALSE(EsSuperficieConImpacto(tag)) << tag;
}

TEST(ReglasArmas, ThePickUpDependsOnWhatIsCarried) {
  using N = nombreArma;
  struct Caso {
    const char* que;
    // In order: how many weapons are carried, the primary's kind, the secondary's kind, and
    // whether the primary is busy. Busy outranks the rest: even ammunition for the same kind is
    // refused.
    EstadoRecogida estado;
    N arma;
    Recogida esperada;
  };
  const Caso casos[] = {
      {"nothing carried", {0, std::nullopt, std::nullopt, false}, N::uzi, Recogida::ComoPrincipal},
      {"one, another kind", {1, N::m4, std::nullopt, false}, N::uzi, Recogida::PrincipalAEspalda},
      {"one, the same kind", {1, N::m4, std::nullopt, false}, N::m4, Recogida::MunicionPrincipal},
      {"two, the primary's kind", {2, N::m4, N::uzi, false}, N::m4, Recogida::MunicionPrincipal},
      {"two, the secondary's kind", {2, N::m4, N::uzi, false}, N::uzi, Recogida::MunicionSecundaria},
      {"two, a third kind", {2, N::m4, N::uzi, false}, N::dmr, Recogida::SoltarPrincipal},
      {"one, busy primary", {1, N::m4, std::nullopt, true}, N::uzi, Recogida::Nada},
      {"two, busy primary", {2, N::m4, N::uzi, true}, N::m4, Recogida::Nada},
  };
  for (const Caso& c : casos) EXPECT_EQ(DecidirRecogida(c.estado, c.arma), c.esperada) << c.que;
}

// Steps count from 0, so a ladder of 12 ends at 11. A negative step is raised to 0, but an empty
// ladder has no step even for 0.
TEST(ReglasArmas, TheLadderEndsAfterItsLastStep) {
  EXPECT_EQ(PeldañoGunGame(0, 12), 0);
  EXPECT_EQ(PeldañoGunGame(11, 12), 11);
  EXPECT_EQ(PeldañoGunGame(12, 12), std::nullopt);
  EXPECT_EQ(PeldañoGunGame(-3, 12), 0);
  EXPECT_EQ(PeldañoGunGame(0, 0), std::nullopt);
}

TEST(ReglasArmas, ModesDecideTheStartingWeaponAndTheMapWeapons) {
  // Each row holds the mode, whether it starts with the sniper, and whether the map goes without
  // weapons. The two answers are separate: GunGame clears the map yet does not start with the
  // sniper.
  const std::tuple<Modo, bool, bool> casos[] = {{Modo::Deathmatch, false, false},
                                                {Modo::GunGame, false, true},
                                                {Modo::KingOfTheHill, false, false},
                                                {Modo::SnipersOnly, true, true},
                                                {Modo::BattleRoyale, false, false}};
  for (auto [modo, franco, sinMapa] : casos) {
    EXPECT_EQ(EmpiezaConFrancotirador(modo), franco) << static_cast<int>(modo);
    EXPECT_EQ(ModoSinArmasEnMapa(modo), sinMapa) << static_cast<int>(modo);
  }
}

// The cast relies on the kinds being numbered from 0 without gaps.
TEST(ReglasArmas, KindNamesGoBothWays) {
  for (int i = 0; i < kTiposArma; ++i) {
    const auto n = static_cast<nombreArma>(i);
    EXPECT_EQ(TipoArmaPorNombre(NombreTipoArma(n)), n);
  }
  EXPECT_EQ(TipoArmaPorNombre("M4"), std::nullopt);
  EXPECT_EQ(TipoArmaPorNombre(""), std::nullopt);
}

}  // namespace
}  // namespace rf
