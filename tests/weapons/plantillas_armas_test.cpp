// The weapon data: the twelve templates (what every one must hold, and what sets each kind apart),
// the player's starting weapons and ladder, and the weapons every map lays on the ground.
#include "../match/mundo_juego.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/audio/audio_source.hpp"
#include "weapons/Arma.hpp"
#include "weapons/AsignarIdArma.hpp"
#include "weapons/ControladorArmas.hpp"

#include <filesystem>
#include <set>
#include <tuple>

namespace rf {
namespace {

using prueba::MundoMenu;

class PlantillasArmas : public testing::Test {
protected:
  Arma& plantilla(nombreArma n) {
    const Template t = m.world.loadTemplate(NombreTipoArma(n));
    EXPECT_TRUE(t) << NombreTipoArma(n);
    return *t.prototype->getComponent<Arma>();
  }
  MundoMenu m;
};

TEST_F(PlantillasArmas, EveryKindHasItsTemplateWithWhatTheWeaponLooksUp) {
  for (int i = 0; i < kTiposArma; ++i) {
    const auto n = static_cast<nombreArma>(i);
    SCOPED_TRACE(NombreTipoArma(n));
    Arma& a = plantilla(n);
    const GameObject& go = a.gameObject();
    EXPECT_EQ(a.nombre, n);
    EXPECT_EQ(go.tag(), "arma");
    for (const char* hijo : {"efectos/humo", "efectos/destello", "efectos/distorsion", "efectos/linea",
                             "colisionadorJugador", "audioSourceRecargar"})
      EXPECT_NE(go.transform().find(hijo), nullptr) << hijo;
    // The model is the third child, solid while it lies on the map; the pick-up volume a trigger.
    ASSERT_NE(go.transform().child(2), nullptr);
    EXPECT_EQ(go.transform().child(2)->gameObject().name(), "mesh");
    EXPECT_NE(go.transform().child(2)->gameObject().getComponent<BoxCollider>(), nullptr);
    EXPECT_GE(go.transform().child(2)->childCount(), 3);
    EXPECT_TRUE(go.transform().find("colisionadorJugador")->gameObject().getComponent<BoxCollider>()->isTrigger);
    EXPECT_GE(go.getComponents<AudioSource>().size(), 1u);
    EXPECT_TRUE(a.AudioDisparar);
    EXPECT_TRUE(a.AudioSinMunicion);
    EXPECT_TRUE(std::filesystem::exists(std::string(REFRIEGA_ASSETS) + "/sprites/" + a.UIArma + ".png")) << a.UIArma;
    EXPECT_LE(a.MunicionActual, a.MunicionMaximaActual);
    EXPECT_LE(a.MunicionReserva, a.MunicionMaximaReserva);
    EXPECT_GT(a.MunicionMaximaReserva, 0);
    EXPECT_TRUE(a.clonadaPorCodigo);  // the maps set it false on their own
    if (a.Zoom > 0) {
      EXPECT_TRUE(a.AudioZoom);
    }
  }
}

TEST_F(PlantillasArmas, EachKindFeelsDistinct) {
  std::set<std::tuple<int, float, int, int>> vistos;
  for (int i = 0; i < kTiposArma; ++i) {
    const auto n = static_cast<nombreArma>(i);
    SCOPED_TRACE(NombreTipoArma(n));
    const Arma& a = plantilla(n);
    EXPECT_TRUE(vistos.insert({a.daño, a.TiempoEntreDisparos, a.MunicionMaximaActual, a.MunicionMaximaReserva}).second);
    const RasgosArma r = RasgosDe(n);
    // A hit-scan weapon that only hurts by its rays must hurt; missiles and grenades hurt on their own.
    if (r.disparo == Disparo::Rayo) {
      EXPECT_GT(a.daño, 0);
    }
    // Scoped rifles zoom on press and fire on release, paced by their reload.
    if (a.hacerZoomYDispararAlSoltar) {
      EXPECT_EQ(a.TiempoEntreDisparos, 0);
      EXPECT_GT(a.Zoom, 0);
    }
    if (a.Zoom > 0) {
      EXPECT_LT(a.Zoom, 60);
    }
  }
  // The shotgun's five pellets at close range outdo the rifle's one ray; the sniper kills with one.
  EXPECT_GT(plantilla(nombreArma::escopeta).daño * RasgosDe(nombreArma::escopeta).rayos,
            plantilla(nombreArma::m4).daño);
  EXPECT_GE(plantilla(nombreArma::francotirador).daño, 90);
  EXPECT_LT(plantilla(nombreArma::uzi).TiempoEntreDisparos, plantilla(nombreArma::m4).TiempoEntreDisparos);
}

TEST_F(PlantillasArmas, ThePlayerStartsWithTheM4OrTheSniperAndClimbsTwelveSteps) {
  const Template jugador = m.world.loadTemplate("player");
  const auto* c = jugador.prototype->getComponent<ControladorArmas>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m4.prototype->getComponent<Arma>()->nombre, nombreArma::m4);
  EXPECT_EQ(c->francotirador.prototype->getComponent<Arma>()->nombre, nombreArma::francotirador);
  std::set<nombreArma> escalera;
  for (const Template& t : c->ArmasCambioDeArma) escalera.insert(t.prototype->getComponent<Arma>()->nombre);
  EXPECT_EQ(c->ArmasCambioDeArma.size(), 12u);
  EXPECT_EQ(escalera.size(), 12u);
  EXPECT_NE(jugador.prototype->transform().find("root/camara/HombroDerecho/PosicionArma"), nullptr);
  // The view camera's first child stays the weapon camera.
  EXPECT_EQ(jugador.prototype->transform().find("root/camara")->child(0)->gameObject().name(), "camaraArma");
}

TEST_F(PlantillasArmas, EveryMapLaysWeaponsOfSeveralKindsNumberedInItsList) {
  for (const char* mapa : {"hangar", "fabrica", "BattleRoyale"}) {
    SCOPED_TRACE(mapa);
    ASSERT_TRUE(m.world.loadSceneNow(mapa));
    auto* asignar = m.world.findObjectOfType<AsignarIdArma>();
    ASSERT_NE(asignar, nullptr);
    std::vector<Arma*> armas = m.world.findObjectsOfType<Arma>();
    EXPECT_GE(armas.size(), 8u);
    EXPECT_EQ(asignar->Armas.size(), armas.size());
    std::set<nombreArma> tipos;
    for (std::size_t i = 0; i < asignar->Armas.size(); ++i) {
      Arma* a = asignar->Armas[i]->getComponent<Arma>();
      ASSERT_NE(a, nullptr) << i;
      EXPECT_EQ(a->id, static_cast<int>(i));
      EXPECT_FALSE(a->clonadaPorCodigo);
      EXPECT_EQ(a->gameObject().tag(), "arma");
      tipos.insert(a->nombre);
    }
    EXPECT_GE(tipos.size(), 6u);
  }
}

}  // namespace
}  // namespace rf
