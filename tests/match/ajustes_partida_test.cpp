// The device's screen settings on wake and on scene loads: the resolution options offered,
// the one selected, the size set in the menu and in maps, and the change event.
#include "match/ControladorPartidaGlobal.hpp"
#include "mundo_juego.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/screen_size.hpp"

namespace rf {
namespace {

using prueba::MundoMenu;

// Object names from the root down, parted by slashes; the spaces and hyphens belong to the names.
// It must follow the menu scene's hierarchy.
const char* kResolucion =
    "Canvas - MasterCanvas/View - ajustes/PanelAjustes/contenedor/lista/Resolution/DropdownResolution";

std::string pantalla(World& w) {
  const ScreenSize s = screenSize(w);
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

TEST(AjustesPartida, TheDisplayDecidesTheOptionsAndTheSizes) {
  // An option is offered when the display is at least that high, so 540 lines leave only 480p. The
  // sizes keep the display's shape: 720p on 2400x1080 is 1280 wide and 1280 * 1080 / 2400 = 576
  // high. In the menu the width is the display's own, up to 1920.
  struct Caso {
    const char* monitor;
    std::vector<std::string> opciones;
    std::string elegida, enMenu, enMapa;
  };
  const Caso casos[] = {
      {"2400x1080", {"1080p (high)", "720p (medium)", "480p (low)"}, "720p (medium)", "1920x864", "1280x576"},
      {"1600x720", {"720p (medium)", "480p (low)"}, "720p (medium)", "1600x720", "1280x576"},
      {"1200x540", {"480p (low)"}, "480p (low)", "1200x540", "854x384"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.monitor);
    MundoMenu m(1, {{"screen", c.monitor}});
    Dropdown& d = *m.at(kResolucion)->getComponent<Dropdown>();
    EXPECT_EQ(d.options(), c.opciones);
    EXPECT_EQ(d.selectedText(), c.elegida);
    // The default choice is stored at the start, with nobody touching the dropdown.
    EXPECT_EQ(m.world.service<Preferences>().getString("resolucion"), c.elegida);
    EXPECT_EQ(pantalla(m.world), c.enMenu);
    m.world.loadScene("hangar");
    m.run(2);
    EXPECT_EQ(pantalla(m.world), c.enMapa);
    // Going back to the menu must restore its larger size, so the map's size does not stick.
    m.world.loadScene("menu");
    m.run(2);
    EXPECT_EQ(pantalla(m.world), c.enMenu);
    // The warning belongs to the high option, and none of these displays selects it by default.
    EXPECT_EQ(m.count("popup: alertaRendimiento"), 0);
  }
}

TEST(AjustesPartida, TheBattleRoyaleRunsAtLowResolution) {
  MundoMenu m(1, {{"screen", "2400x1080"}});
  // Set before the load, because the size is decided as the scene loads. The stored choice here is
  // 720p, which would give 1280x576; 854x384 shows that the mode overrides it.
  m.world.findObjectOfType<ControladorPartidaGlobal>(true)->modoJuego = modosJuego::BattleRoyale;
  m.world.loadScene("BattleRoyale");
  m.run(2);
  EXPECT_EQ(pantalla(m.world), "854x384");
}

TEST(AjustesPartida, AStoredHighResolutionWarnsAgainOnTheNextStart) {
  // The callback stores the choice as an earlier run would have left it. The checks right after
  // construction show that the menu has already read it and warned.
  MundoMenu m(1, {{"screen", "2400x1080"}},
              [](World& w) { w.service<Preferences>().setString("resolucion", "1080p (high)"); });
  EXPECT_EQ(m.at(kResolucion)->getComponent<Dropdown>()->value(), 0);
  EXPECT_EQ(m.count("popup: alertaRendimiento"), 1);
  m.world.loadScene("hangar");
  m.run(2);
  EXPECT_EQ(pantalla(m.world), "1920x864");
}

TEST(AjustesPartida, ChoosingAnOptionStoresItForTheNextLoad) {
  MundoMenu m(1, {{"screen", "2400x1080"}});
  Dropdown& d = *m.at(kResolucion)->getComponent<Dropdown>();
  // Options count from 0, so 2 is the last of the three, "480p (low)".
  d.setValue(2);
  EXPECT_EQ(m.world.service<Preferences>().getString("resolucion"), "480p (low)");
  EXPECT_EQ(pantalla(m.world), "1920x864");  // not before the next load
  d.setValue(0);
  // Exactly one warning: choosing the low option gave none.
  EXPECT_EQ(m.count("popup: alertaRendimiento"), 1);
}

TEST(AjustesPartida, TheChangeEventComesASecondAfterEachChange) {
  MundoMenu m;
  int veces = 0;
  ControladorPartidaGlobal::eventoOnChangeResolution(m.world).subscribe([&] { ++veces; });
  EXPECT_TRUE(m.runUntil([&] { return veces > 0; }, 1.2));  // the menu's own change
  // Two seconds at 60 steps each, so that a late event from the menu is over before the count
  // restarts.
  m.run(120);
  veces = 0;
  const double cargado = m.world.time().time;
  m.world.loadScene("hangar");
  EXPECT_TRUE(m.runUntil([&] { return veces > 0; }, 1.2));
  // Measured in game time from the request to load; 0.05 s allows for three steps.
  EXPECT_NEAR(m.world.time().time - cargado, 1.0, 0.05);
  EXPECT_EQ(veces, 1);
}

TEST(AjustesPartida, TheMatchLengthFollowsTheLengthOption) {
  MundoMenu m;
  auto* partida = m.world.findObjectOfType<ControladorPartidaGlobal>(true);
  Dropdown& d = *m.at("Canvas - MasterCanvas/View - salaEspera/DropdownTiempo")->getComponent<Dropdown>();
  for (int i : {0, 1, 2}) {
    d.setValue(i);
    // Options 0, 1 and 2 give 10, 15 and 20.
    EXPECT_EQ(partida->GetTiempoPartida(), 10 + 5 * i);
  }
  partida->SetModoJuego(modosJuego::BattleRoyale);
  // The dropdown still stands at 2, which gave 20, so the mode decides here and not the option.
  EXPECT_EQ(partida->GetTiempoPartida(), 10);
}

TEST(AjustesPartida, DataNamesTheModeByItsName) {
  prueba::CarpetaAssets assets;
  assets.escena("a", R"({"objects": [{"name": "p", "components": [{"type": "ControladorPartidaGlobal", "modoJuego": "KingOfTheHill"}]}]})");
  assets.escena("b", R"({"objects": [{"name": "p", "components": [{"type": "ControladorPartidaGlobal", "modoJuego": "Zombis"}]}]})");
  prueba::MundoJuego m(assets.path());
  ASSERT_TRUE(m.world.loadSceneNow("a"));
  EXPECT_EQ(m.world.findObjectOfType<ControladorPartidaGlobal>()->modoJuego, modosJuego::KingOfTheHill);
  // Compares the characters, as nombreModo gives a C string and EXPECT_EQ would compare addresses.
  EXPECT_STREQ(ControladorPartidaGlobal::nombreModo(modosJuego::BattleRoyale), "BattleRoyale");
  // An unknown mode refuses the whole scene instead of falling back on a default mode, and the log
  // names the bad word.
  EXPECT_FALSE(m.world.loadSceneNow("b"));
  EXPECT_TRUE(m.log->contains("Zombis"));
}

TEST(AjustesPartida, CancelarTogglesTheMenuOnlyInAMap) {
  MundoMenu m(1, {{"screen", "2400x1080"}});
  auto* red = m.world.findObjectOfType<AdministradorRed>(true);
  Input& input = m.world.service<Input>();
  // The step between press and release lets a frame see the button down. The release must be
  // processed too, or the next tap would not count as a new press.
  auto tocarCancelar = [&] {
    input.pressButton("Cancelar", "prueba");
    m.run(1);
    input.releaseButton("Cancelar", "prueba");
    m.run(2);
  };
  for (const char* escena : {"menu", "salaEspera"}) {
    SCOPED_TRACE(escena);
    m.world.loadScene(escena);
    m.run(2);
    tocarCancelar();
    EXPECT_TRUE(red->MasterCanvas->activeSelf());
  }
  m.world.loadScene("hangar");
  m.run(2);
  // The canvas hides by itself some time after the map loads. Tapping earlier would start the
  // toggles from the wrong state.
  ASSERT_TRUE(m.runUntil([&] { return !red->MasterCanvas->activeSelf(); }, 6));
  EXPECT_EQ(pantalla(m.world), "1280x576");
  tocarCancelar();
  EXPECT_TRUE(red->MasterCanvas->activeSelf());
  EXPECT_EQ(pantalla(m.world), "1920x864");  // the menu at native size
  tocarCancelar();
  EXPECT_FALSE(red->MasterCanvas->activeSelf());
  EXPECT_EQ(pantalla(m.world), "1280x576");  // back to the stored choice

  // The canvas is hidden at this point, so a tap that still worked would show it.
  red->puedePrecionarBotonCancelar = false;
  tocarCancelar();
  EXPECT_FALSE(red->MasterCanvas->activeSelf());
}

}  // namespace
}  // namespace rf
