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
