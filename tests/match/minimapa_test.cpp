// The minimap: markers placed around the player and turned with the player's view, pinned to
// the rim beyond its range, shown while active or for a moment after show().
#include "mundo_juego.hpp"
#include "ui/MapMarker.hpp"
#include "ui/MinimapController.hpp"

namespace rf {
namespace {

using prueba::CarpetaAssets;
using prueba::MundoJuego;

class Minimapa : public testing::Test {
protected:
  Minimapa() : m(assets.path()) {
    mapa = m.world.createGameObject("minimapa")->addComponent<MinimapController>();
    mapa->range = 10;
    jugador = m.world.createGameObject("jugador");
    root = m.world.createGameObject("root", &jugador->transform());
  }
  MapMarker* marcador(const char* name, Vec3 pos, bool activo, Transform* parent = nullptr) {
    GameObject* go = m.world.createGameObject(name, parent);
    go->transform().setPosition(pos);
    auto* mk = go->addComponent<MapMarker>();
    mk->isActive = activo;
    return mk;
  }
  CarpetaAssets assets;
  MundoJuego m;
  MinimapController* mapa;
  GameObject* jugador;
  GameObject* root;
};

void expectPunto(Vec2 got, Vec2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
}

TEST_F(Minimapa, PointsTurnWithTheViewSoThatAheadIsUp) {
  mapa->setPlayer(*jugador, *root);
  jugador->transform().setPosition({100, 0, 100});
  struct Caso {
    float yaw;
    Vec3 punto;
    Vec2 enMapa;
  };
  const Caso casos[] = {
      {0, {100, 5, 105}, {0, 0.5f}},    // ahead; height does not matter
      {0, {105, 0, 100}, {0.5f, 0}},    // to the right
      {90, {105, 0, 100}, {0, 0.5f}},   // facing +X: what was right is now ahead
      {90, {100, 0, 105}, {-0.5f, 0}},  // and what was ahead is to the left
      {180, {100, 0, 95}, {0, 0.5f}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.yaw);
    root->transform().setEulerAngles({0, c.yaw, 0});
    bool pinned = true;
    expectPunto(mapa->mapPoint(c.punto, pinned), c.enMapa);
    EXPECT_FALSE(pinned);
  }
  bool pinned = false;
  expectPunto(mapa->mapPoint({100, 0, 100 - 30}, pinned), {0, 1});  // 30 m behind, facing back: pinned ahead
  EXPECT_TRUE(pinned);
}

TEST_F(Minimapa, OnlyVisibleMarkersOfOthersAreListed) {
  mapa->setPlayer(*jugador, *root);
  marcador("propio", {0, 0, 0}, true, &jugador->transform());
  marcador("activo", {0, 0, 5}, true);
  MapMarker* oculto = marcador("oculto", {5, 0, 0}, false);
  EXPECT_EQ(mapa->blips().size(), 1u);
  oculto->show(1);
  EXPECT_EQ(mapa->blips().size(), 2u);
  m.run(30);  // half a second
  EXPECT_EQ(mapa->blips().size(), 2u);
  m.run(40);
  EXPECT_EQ(mapa->blips().size(), 1u);
  ASSERT_EQ(mapa->blips().size(), 1u);
  EXPECT_EQ(mapa->blips()[0].marker->name(), "activo");
}

TEST_F(Minimapa, WithoutAPlayerNothingIsShown) {
  marcador("activo", {0, 0, 5}, true);
  EXPECT_TRUE(mapa->blips().empty());
  mapa->setPlayer(*jugador, *root);
  m.world.destroyImmediate(jugador);
  EXPECT_TRUE(mapa->blips().empty());
}

}  // namespace
}  // namespace rf
