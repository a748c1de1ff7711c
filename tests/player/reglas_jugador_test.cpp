// The player's rules as tables: health bands, the low-health overlay, the flash, kill credit,
// weapons kept through a death, the spawn choice and the footstep surface.
#include "player/Pies.hpp"
#include "player/reglasSalud.hpp"

#include "platform/core/world.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace rf {
namespace {

TEST(ReglasSalud, BodyBandsByHealth) {
  const std::pair<int, BandaSalud> casos[] = {
      {200, BandaSalud::Escudo}, {101, BandaSalud::Escudo}, {100, BandaSalud::Buena}, {70, BandaSalud::Buena},
      {69, BandaSalud::Regular}, {40, BandaSalud::Regular}, {39, BandaSalud::Mala},   {0, BandaSalud::Mala},
      {-50, BandaSalud::Mala}};
  for (auto [salud, banda] : casos) EXPECT_EQ(BandaPorSalud(salud), banda) << salud;
}

TEST(ReglasSalud, LowHealthOverlayFrom50Down) {
  EXPECT_FALSE(MuestraDañoBajo(51));
  EXPECT_TRUE(MuestraDañoBajo(50));
  const std::pair<int, float> casos[] = {{50, 1.0f / 6}, {30, 0.5f}, {0, 1.0f}};
  for (auto [salud, alfa] : casos) {
    const Color c = ColorDañoBajo(salud);
    EXPECT_NEAR(c.a, alfa, 1e-6f) << salud;
    EXPECT_FLOAT_EQ(c.r, 0.6f);
    EXPECT_FLOAT_EQ(c.g, 0.1f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
  }
}

TEST(ReglasSalud, HeavyHitsHoldTheFlashLonger) {
  EXPECT_FLOAT_EQ(DuracionDestello(69), 1.0f);
  EXPECT_FLOAT_EQ(DuracionDestello(70), 1.5f);
  EXPECT_FLOAT_EQ(DuracionDestello(9999), 1.5f);
}

TEST(ReglasSalud, KillCreditGoesOnlyToAnotherPlayer) {
  struct Caso {
    std::uint32_t emisor, propio;
    std::optional<std::uint32_t> acreditado;
  };
  const Caso casos[] = {{3, 3, std::nullopt},             // own grenade, the safe zone
                        {kSinJugador, 3, std::nullopt},   // a hazard
                        {5, 3, 5u}};
  for (const Caso& c : casos) EXPECT_EQ(AbatidorAcreditado(c.emisor, c.propio), c.acreditado) << c.emisor;
}

TEST(ReglasSalud, GunGameAndSnipersOnlyKeepTheWeaponsThroughADeath) {
  const std::pair<modosJuego, bool> casos[] = {{modosJuego::Deathmatch, false},   {modosJuego::GunGame, true},
                                               {modosJuego::KingOfTheHill, false}, {modosJuego::SnipersOnly, true},
                                               {modosJuego::BattleRoyale, false}};
  for (auto [modo, conserva] : casos) EXPECT_EQ(ConservaArmasAlMorir(modo), conserva) << static_cast<int>(modo);
}

TEST(ReglasSalud, TheRespawnNeverPicksTheNearestPoint) {
  Random azar(7);
  struct Caso {
    std::size_t puntos;
    std::set<std::size_t> posibles;
  };
  const Caso casos[] = {{8, {1, 2, 3, 4}}, {5, {1, 2, 3, 4}}, {3, {1, 2}}, {2, {1}}, {1, {0}}};
  for (const Caso& c : casos) {
    std::set<std::size_t> vistos;
    for (int i = 0; i < 400; ++i) {
      const std::optional<std::size_t> r = IndiceAparicion(azar, c.puntos);
      ASSERT_TRUE(r);
      vistos.insert(*r);
    }
    EXPECT_EQ(vistos, c.posibles) << c.puntos << " points";
  }
  EXPECT_FALSE(IndiceAparicion(azar, 0));
}

TEST(ReglasSalud, TheRespawnKeepsOffTakenPointsAndNeverPicksTheNearest) {
  Random azar(11);
  struct Caso {
    std::vector<int> ocupantes;  // players at each point, nearest first
    std::set<std::size_t> posibles;
  };
  const Caso casos[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4}},  // all free: the usual four
      {{0, 1, 0, 2, 0, 0, 0, 0}, {2, 4}},        // the free ones among the four
      {{0, 1, 1, 1, 1, 0, 0}, {5}},              // the four taken: the nearest free beyond them
      {{3, 1, 1, 1, 1, 0, 0}, {5}},              // a crowd on the nearest point changes nothing
      {{0, 2, 1, 3, 1, 1, 1}, {2, 4}},           // all taken: the least crowded of the four
      {{0, 1, 1}, {1, 2}},                       // three points, both others taken
      {{1, 1}, {1}},                             // two: the other one, however crowded
      {{4}, {0}},                                // one point: that one
  };
  for (const Caso& c : casos) {
    std::set<std::size_t> vistos;
    for (int i = 0; i < 300; ++i) {
      const std::optional<std::size_t> r = IndiceAparicionLibre(azar, c.ocupantes);
      ASSERT_TRUE(r);
      vistos.insert(*r);
    }
    EXPECT_EQ(vistos, c.posibles) << ::testing::PrintToString(c.ocupantes);
  }
  EXPECT_FALSE(IndiceAparicionLibre(azar, std::vector<int>{}));
}

TEST(ReglasSalud, PlayersStartingTogetherTakeDistinctPointsByTurn) {
  Random azar(3);
  const std::vector<int> libres(8, 0);
  std::vector<std::size_t> elegidos;
  for (std::size_t turno = 0; turno < 7; ++turno) elegidos.push_back(*IndiceAparicionLibre(azar, libres, turno));
  // The four after the nearest first, then farther ones; never the nearest; all distinct.
  EXPECT_EQ(elegidos, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7}));
  // More players than points: they share, still never the nearest.
  EXPECT_EQ(IndiceAparicionLibre(azar, libres, 7), 1u);
  EXPECT_EQ(IndiceAparicionLibre(azar, libres, 9), 3u);
  // The same turn gives the same point whatever the peer's own random source.
  Random otro(99);
  EXPECT_EQ(IndiceAparicionLibre(otro, libres, 2), IndiceAparicionLibre(azar, libres, 2));
}

TEST(ReglasSalud, SpawnPointsSortNearestFirstAndGonePointsLast) {
  World w(WorldConfig{});
  std::vector<Ref<GameObject>> puntos;
  for (float x : {9.0f, -2.0f, 5.0f, 1.0f}) {
    GameObject* go = w.createGameObject("p");
    go->transform().setPosition({x, 0, 0});
    puntos.emplace_back(go);
  }
  w.destroyImmediate(puntos[3].get());
  OrdenarPorDistancia(puntos, {0, 0, 0});
  std::vector<float> xs;
  for (auto& p : puntos) xs.push_back(p ? p->transform().position().x : 999.0f);
  EXPECT_EQ(xs, (std::vector<float>{-2, 5, 9, 999}));
}

TEST(Pies, SurfaceByTagAndEarthForTheRest) {
  using S = Pies::Superficie;
  const std::pair<const char*, S> casos[] = {
      {"concreto", S::Concreto}, {"ladrillo", S::Ladrillo}, {"metal", S::Metal},   {"pasto", S::Pasto},
      {"vidrio", S::Vidrio},     {"agua", S::Agua},         {"madera", S::Madera}, {"tierra", S::Tierra},
      {"Untagged", S::Tierra},   {"Respawn", S::Tierra},    {"", S::Tierra},       {"Metal", S::Tierra}};
  for (auto [etiqueta, s] : casos) EXPECT_EQ(Pies::SuperficiePorEtiqueta(etiqueta), s) << etiqueta;
}

}  // namespace
}  // namespace rf
