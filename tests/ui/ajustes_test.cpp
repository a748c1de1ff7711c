// The settings view, the face choice and the frame-rate readout: what is stored, when it is
// applied, what a start of the game finds again, and what a damaged value costs.
#include "menu_ajustes.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/render/screen.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/toggle.hpp"
#include "match/AdministradorRed.hpp"
#include "player/Vista.hpp"
#include "ui/DebugUI.hpp"
#include "ui/PanelAjustes.hpp"
#include "ui/Perzonalizacion.hpp"
#include "ui/horizontalSelector.hpp"
#include "ui/reglasAjustes.hpp"

#include <fstream>

namespace rf {
namespace {

using prueba::kAjustes;
using prueba::kLista;
using prueba::kMenu;

// Drives the settings view by paths under the menu, and reads results back from the mixer, the
// screen and the stored preferences. A test calls arrancar() first, then abrirAjustes() before
// touching a row; guardarYVolver() leaves the view, and that is what stores the rows. Calling
// arrancar() again in the same test plays a restart that finds the earlier preferences.
class Ajustes : public prueba::MenuAjustes {
protected:
  void abrirAjustes() { clic(kMenu + "Botones/Button - ajustes"); }
  void guardarYVolver() { clic(kAjustes + "Button - volver"); }
  // The volume row names its slider differently from the sensitivity rows, hence the second
  // parameter. The lookup gives null for a row that is not there and the result is dereferenced at
  // once, so the row must exist.
  Slider& slider(const std::string& fila, const char* nombre = "Slider") {
    return *mundo->at(kLista + fila + "/" + nombre)->getComponent<Slider>();
  }
  Toggle& interruptor() { return *mundo->at(kLista + "Fps/Interruptor")->getComponent<Toggle>(); }
  // A parameter the mixer does not know fails the expectation here and leaves 0, a level no test
  // in this file expects.
  float nivelMezclador() {
    float v = 0;
    EXPECT_TRUE(mundo->world.service<AudioSystem>().mixer().getFloat("value", v));
    return v;
  }
  // The rate asked of the screen, not a measured one: 60 with the switch on, 30 with it off.
  int fpsPantalla() { return mundo->world.service<Screen>().targetFrameRate(); }
};

// Above zero the level is volume * 0.4 - 30, so 70 gives 28 - 30 = -2 dB. Zero would give -30 by
// that line, still audible, so zero and below drop to -80 instead.
TEST(ReglasAjustes, VolumeLevels) {
  const struct {
    float volumen, db;
  } casos[] = {{0, -80}, {-5, -80}, {1, -29.6f}, {70, -2}, {100, 10}};
  for (const auto& c : casos) EXPECT_NEAR(ajustes::nivelVolumenDb(c.volumen), c.db, 1e-4) << c.volumen;
}

TEST_F(Ajustes, TheSliderMovesTheMixerAndTheIconsAtOnce) {
  arrancar();
  abrirAjustes();
  Slider& volumen = slider("Volumen", "SliderVolumen");
  volumen.setValue(0);
  EXPECT_FLOAT_EQ(nivelMezclador(), -80);
  EXPECT_EQ(texto(kLista + "Volumen/Valor"), "0");
  // The two icons exclude each other, so both are checked at each end of the slider.
  EXPECT_TRUE(mundo->at(kLista + "Volumen/Silencio")->activeSelf());
  EXPECT_FALSE(mundo->at(kLista + "Volumen/Sonido")->activeSelf());
  volumen.setValue(100);
  EXPECT_FLOAT_EQ(nivelMezclador(), 10);
  EXPECT_FALSE(mundo->at(kLista + "Volumen/Silencio")->activeSelf());
  EXPECT_TRUE(mundo->at(kLista + "Volumen/Sonido")->activeSelf());
  slider("SensibilidadTouch").setValue(0.55f);
  EXPECT_EQ(texto(kLista + "SensibilidadTouch/Valor"), "0.55");
  // Nothing is stored before the panel's save.
  EXPECT_FALSE(prefs().has("volumen"));
  // The pointer-sensitivity row is not offered.
  EXPECT_EQ(mundo->at(kLista + "SensibilidadMouse"), nullptr);
}

TEST_F(Ajustes, SavedOnLeavingAndFoundAgainAfterARestart) {
  arrancar();
  EXPECT_EQ(fpsPantalla(), 60);
  EXPECT_NEAR(nivelMezclador(), -2, 1e-4);  // 70 by default
  abrirAjustes();
  EXPECT_TRUE(interruptor().isOn());
  EXPECT_FLOAT_EQ(slider("SensibilidadTouch").value(), 0.3f);
  slider("Volumen", "SliderVolumen").setValue(25);
  slider("SensibilidadTouch").setValue(0.8f);
  slider("SensibilidadMirilla").setValue(0.07f);
  clic(kLista + "Fps/Interruptor");
  EXPECT_EQ(fpsPantalla(), 60);  // the frame rate changes on saving, not on the click
  // Picks the option at index 2; the preference keeps its label, "480p (low)", rather than the
  // index.
  mundo->world.findByPath(kLista + "Resolution/DropdownResolution")->getComponent<Dropdown>()->setValue(2);
  guardarYVolver();
  EXPECT_EQ(mundo->count("ajustesGuardados!"), 1);
  EXPECT_EQ(fpsPantalla(), 30);
  EXPECT_FALSE(prefs().dirty());  // written to disk at once

  arrancar();
  EXPECT_EQ(fpsPantalla(), 30);
  // 25 * 0.4 - 30 = -20 dB, against -2 for the default of 70.
  EXPECT_NEAR(nivelMezclador(), 25 * 0.4f - 30, 1e-4);  // heard before the view is ever opened
  EXPECT_EQ(prefs().getString("resolucion"), "480p (low)");
  abrirAjustes();
  EXPECT_FALSE(interruptor().isOn());
  EXPECT_FLOAT_EQ(slider("Volumen", "SliderVolumen").value(), 25);
  EXPECT_FLOAT_EQ(slider("SensibilidadTouch").value(), 0.8f);
  EXPECT_FLOAT_EQ(slider("SensibilidadMirilla").value(), 0.07f);
  // Compared exactly, not nearly: a float must come back from the file as the very value that was
  // stored.
  EXPECT_EQ(prefs().getFloat("sensibilidadTouch"), 0.8f);
  EXPECT_EQ(prefs().getFloat("sensibilidadMirilla"), 0.07f);
}

// The touch-look sensitivity takes effect where it is read: when the player's camera starts.
TEST_F(Ajustes, TheStoredTouchSensitivityReachesTheLookOfTheNextPlayer) {
  arrancar();
  abrirAjustes();
  slider("SensibilidadTouch").setValue(0.6f);
  mundo->world.findByPath(kLista + "Resolution/DropdownResolution")->getComponent<Dropdown>()->setValue(1);
  guardarYVolver();
  // Hosting alone creates a player without a second peer. The wait must succeed before the player
  // is dereferenced, and the two frames after it let the look start and read its sensitivity.
  auto* red = mundo->world.findObjectOfType<AdministradorRed>(true);
  red->StartHostGameAlone();
  ASSERT_TRUE(mundo->runUntil([&] { return red->jugador != nullptr; }, 5));
  mundo->run(2);
  Vista* vista = red->jugador->getComponentInChildren<Vista>(true);
  ASSERT_NE(vista, nullptr);
  // Only the normal horizontal speed equals the stored 0.6; the vertical one and the slow
  // horizontal one are expected at 0.5.
  EXPECT_FLOAT_EQ(vista->sensibilidadTouchX, 0.6f);
  EXPECT_FLOAT_EQ(vista->sensibilidadTouchY, 0.5f);
  EXPECT_FLOAT_EQ(vista->sensibilidadTouchXLento, 0.5f);
}

TEST_F(Ajustes, RestoringDefaultsTurnsTheSwitchOnAndStoresNothingUntilSaved) {
  arrancar();
  abrirAjustes();
  // Values other than the defaults are saved first, so that the restored ones can be told from the
  // stored ones.
  clic(kLista + "Fps/Interruptor");
  slider("Volumen", "SliderVolumen").setValue(5);
  guardarYVolver();
  ASSERT_EQ(fpsPantalla(), 30);
  abrirAjustes();
  ASSERT_FALSE(interruptor().isOn());
  clic(kAjustes + "Button - restablecer");
  EXPECT_TRUE(interruptor().isOn());
  EXPECT_EQ(fpsPantalla(), 60);  // at once
  EXPECT_FLOAT_EQ(slider("Volumen", "SliderVolumen").value(), 70);
  EXPECT_FLOAT_EQ(slider("SensibilidadTouch").value(), 0.3f);
  EXPECT_FLOAT_EQ(slider("SensibilidadMirilla").value(), 0.03f);
  // The store still holds the saved 30 and 5 while the screen runs at 60 and the slider shows 70.
  EXPECT_EQ(prefs().getInt("fps"), 30);
  EXPECT_EQ(prefs().getFloat("volumen"), 5.0f);
}

TEST_F(Ajustes, ADamagedValueFallsBackToItsDefaultAndTheOthersStay) {
  // Written before the start, which reads it. Two entries are bad in different ways: "volumen"
  // holds text among the floats, while "sensibilidadMirilla" is a valid string filed under the
  // wrong type. The other three are sound and must survive.
  std::ofstream(carpeta.path / "prefs.json")
      << R"({"ints": {"fps": 30, "rostro": 2}, "floats": {"volumen": "fuerte", "sensibilidadTouch": 0.6},
            "strings": {"sensibilidadMirilla": "alta"}})";
  arrancar();
  EXPECT_EQ(mundo->count("\"volumen\" is not a number"), 1);
  EXPECT_EQ(fpsPantalla(), 30);
  EXPECT_NEAR(nivelMezclador(), -2, 1e-4);
  abrirAjustes();
  EXPECT_FALSE(interruptor().isOn());
  EXPECT_FLOAT_EQ(slider("Volumen", "SliderVolumen").value(), 70);
  EXPECT_FLOAT_EQ(slider("SensibilidadTouch").value(), 0.6f);
  EXPECT_FLOAT_EQ(slider("SensibilidadMirilla").value(), 0.03f);
  EXPECT_EQ(mundo->count("\"sensibilidadMirilla\" holds a text, not a number"), 1);
  guardarYVolver();  // a save mends the file
  arrancar();
  // The fallback of -1 tells a default really written to the file from a key that is merely
  // absent.
  EXPECT_EQ(prefs().getFloat("volumen", -1), 70.0f);
  EXPECT_EQ(prefs().getFloat("sensibilidadMirilla", -1), 0.03f);
  // The face has no row in this view, so saving the settings must carry it over untouched.
  EXPECT_EQ(prefs().getInt("rostro"), 2);
}

TEST_F(Ajustes, TheFaceIsShownFromTheStoreAndStoredOnClosing) {
  const std::string kPz = "Canvas - MasterCanvas/View - personalizacion/Perzonalizacion/";
  arrancar();
  clic(kMenu + "Botones - personalizar/Button - personalizacion");
  Image& rostro = *mundo->at(kPz + "Marco/rostroActual")->getComponent<Image>();
  EXPECT_EQ(rostro.sprite, "rostro0");
  EXPECT_EQ(texto(kPz + "horizontalSelector/valor"), "0");
  // Eight clicks from 0 pass the last face on purpose: the selector stops at 5, where wrapping
  // round six faces would end on 2.
  for (int i = 0; i < 8; ++i) clic(kPz + "horizontalSelector/botonIncrementar");
  EXPECT_EQ(texto(kPz + "horizontalSelector/valor"), "5");  // the last face
  EXPECT_EQ(rostro.sprite, "rostro5");
  // One step back gives 4 at once, so the clicks beyond the end were not counted.
  clic(kPz + "horizontalSelector/botonDecrementar");
  EXPECT_EQ(rostro.sprite, "rostro4");
  EXPECT_FALSE(prefs().has("rostro"));
  clic("Canvas - MasterCanvas/View - personalizacion/Button - volver");
  EXPECT_FALSE(prefs().dirty());

  arrancar();
  clic(kMenu + "Botones - personalizar/Button - personalizacion");
  EXPECT_EQ(texto(kPz + "horizontalSelector/valor"), "4");
  EXPECT_EQ(mundo->at(kPz + "Marco/rostroActual")->getComponent<Image>()->sprite, "rostro4");
}

TEST_F(Ajustes, TheReadoutSmoothsTheFrameTimeAndShowsTheScreenEveryTenSeconds) {
  arrancar();
  DebugUI& lectura = *mundo->world.findObjectOfType<DebugUI>();
  // Each frame keeps nine tenths of the old value, so after 400 frames nothing noticeable is left
  // of the starting one.
  mundo->run(400, 1.0f / 60);
  EXPECT_NEAR(lectura.deltaTime, 1.0f / 60, 1e-5);
  EXPECT_EQ(texto("DebugUI/fps"), "60");
  // A tenth of the way to the new frame time on each frame.
  const float antes = lectura.deltaTime;
  // One slower frame moves the average from about 0.01667 to 0.01833 s, not straight to 0.0333.
  mundo->run(1, 1.0f / 30);
  EXPECT_NEAR(lectura.deltaTime, antes + (1.0f / 30 - antes) * 0.1f, 1e-6);
  // Ten more seconds of game time: enough for the average to settle at 30 and for the screen line,
  // refreshed every ten seconds, to come due.
  mundo->run(300, 1.0f / 30);
  EXPECT_EQ(texto("DebugUI/fps"), "30");
  EXPECT_EQ(texto("DebugUI/resolucion"), "1920  x  1080");
}

}  // namespace
}  // namespace rf
