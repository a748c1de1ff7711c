/*
 * Carries the settings between Preferences, the view's controls and the systems they govern.
 * Loading and restoring set the controls, the change handlers refresh labels and, for volume, the
 * mixer, and the save event reads the controls back, applies the frame rate and saves. The
 * subscription to that event lasts only while the component is enabled. Controls are optional
 * throughout: an absent one is skipped or replaced by its default.
 */
#include "ui/PanelAjustes.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/render/screen.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "platform/ui/ui_call.hpp"
#include "platform/ui/ui_views.hpp"
#include "ui/reglasAjustes.hpp"

namespace rf {

namespace {

// Followed from the master canvas by object name. If an object on this path is renamed, the
// dropdown stays unset and resolution choices are not recorded.
constexpr const char* kRutaResolucion =
    "View - ajustes/PanelAjustes/contenedor/lista/Resolution/DropdownResolution";

void mostrarTexto(const Ref<Text>& t, const std::string& s) {
  if (Text* texto = t.get()) texto->text = s;
}

void valorSlider(const Ref<Slider>& s, float v) {
  if (Slider* slider = s.get()) slider->setValue(v);
}

// Without a slider the default comes back, so a save then stores that default.
float leerSlider(const Ref<Slider>& s, float defecto) { return s ? s->value() : defecto; }

}  // namespace

void PanelAjustes::describe(TypeBuilder<PanelAjustes>& b) {
  b.field("volumenDefecto", &PanelAjustes::volumenDefecto)
      .field("sensibilidadDefectoMouse", &PanelAjustes::sensibilidadDefectoMouse)
      .field("sensibilidadDefectoTouch", &PanelAjustes::sensibilidadDefectoTouch)
      .field("sensibilidadMirillaDefecto", &PanelAjustes::sensibilidadMirillaDefecto)
      .field("fps", &PanelAjustes::fps)
      .field("ImagenesSonido", &PanelAjustes::ImagenesSonido)
      .field("txtVolumen", &PanelAjustes::txtVolumen)
      .field("audioMixer", &PanelAjustes::audioMixer)
      .field("sliderVolumen", &PanelAjustes::sliderVolumen)
      .field("Sensibilidad", &PanelAjustes::Sensibilidad)
      .field("SensibilidadTouch", &PanelAjustes::SensibilidadTouch)
      .field("SensibilidadMirilla", &PanelAjustes::SensibilidadMirilla)
      .field("txtSensibilidad", &PanelAjustes::txtSensibilidad)
      .field("txtSensibilidadTouch", &PanelAjustes::txtSensibilidadTouch)
      .field("txtSensibilidadMirilla", &PanelAjustes::txtSensibilidadMirilla);
  // These strings are the names the methods are registered under, so a method renamed in C++
  // should keep its string.
  uiMethod(b, "CambioVolumen", &PanelAjustes::CambioVolumen);
  uiMethod(b, "CambioSensibilidad", &PanelAjustes::CambioSensibilidad);
  uiMethod(b, "CambioSensibilidadTouch", &PanelAjustes::CambioSensibilidadTouch);
  uiMethod(b, "CambioSensibilidadMirilla", &PanelAjustes::CambioSensibilidadMirilla);
  uiMethod(b, "CargarAjustesGeneral", &PanelAjustes::CargarAjustesGeneral);
  uiMethod(b, "GuardarAjustesGeneral", &PanelAjustes::GuardarAjustesGeneral);
  uiMethod(b, "RestablecerAjustesGeneral", &PanelAjustes::RestablecerAjustesGeneral);
  uiMethod(b, "AjustarFps", &PanelAjustes::AjustarFps);
  uiMethod(b, "ClickControlesConduciendo", &PanelAjustes::ClickControlesConduciendo);
}

void PanelAjustes::AplicarVolumenGuardado(World& world) {
  // Being static, this cannot read an instance's volumenDefecto or audioMixer, so it uses the
  // shared constant and the world's own mixer.
  const float volumen = world.service<Preferences>().getFloat("volumen", ajustes::kVolumenDefecto);
  world.service<AudioSystem>().mixer().setFloat("value", ajustes::nivelVolumenDb(volumen));
}

void PanelAjustes::Awake() {
  administradorRed = world().findObjectOfType<AdministradorRed>(true);
  // The slider's parent is destroyed, so the whole row goes with it. Loading, saving and restoring
  // leave this slider out for that reason.
  if (Slider* s = Sensibilidad.get())
    if (Transform* fila = s->transform().parent()) world().destroy(&fila->gameObject());
  GameObject* master = world().findByPath("Canvas - MasterCanvas");
  if (Transform* t = master ? master->transform().find(kRutaResolucion) : nullptr)
    _DropdownResolucion = t->gameObject().getComponent<Dropdown>();
  if (Dropdown* d = _DropdownResolucion.get())
    d->onValueChanged.addListener(this, [this](int v) { OnDropDownResolutionValueChange(v); });
}

void PanelAjustes::Start() {
  // The flag limits this to one run per instance. Only the mixer is set here; the slider gets its
  // value in CargarAjustesGeneral.
  if (volumenAjustado) return;
  nivelMezclador(world().service<Preferences>().getFloat("volumen", volumenDefecto));
  volumenAjustado = true;
}

void PanelAjustes::OnEnable() {
  // The id is kept so that OnDisable can end exactly this subscription; a disabled panel therefore
  // does not react to a save event.
  eventos_ = world().service<UiViews>().listen(*this, [this](const std::string& e) { GuardarAjustes(e); });
}

void PanelAjustes::OnDisable() { world().service<UiViews>().unlisten(eventos_); }

void PanelAjustes::nivelMezclador(float volumen) {
  AudioMixer& mezclador = audioMixer ? *audioMixer.get() : world().service<AudioSystem>().mixer();
  // Volume is kept on the slider's scale everywhere else and becomes decibels only at this point.
  mezclador.setFloat("value", ajustes::nivelVolumenDb(volumen));
}

void PanelAjustes::CambioVolumen(float valor) {
  // The cast drops the fraction, so 69.9 reads as 69 while the mixer still gets 69.9.
  mostrarTexto(txtVolumen, std::to_string(static_cast<int>(valor)));
  const bool suena = valor > 0;
  // One icon shows at a time: the first at 0, the second above 0. The size tests let the list be
  // short or empty.
  if (ImagenesSonido.size() > 0 && ImagenesSonido[0]) ImagenesSonido[0]->setActive(!suena);
  if (ImagenesSonido.size() > 1 && ImagenesSonido[1]) ImagenesSonido[1]->setActive(suena);
  nivelMezclador(valor);
}

// The three sensitivity handlers change only their label; the value itself is stored on saving.
void PanelAjustes::CambioSensibilidad(float valor) { mostrarTexto(txtSensibilidad, ajustes::textoDecimal(valor)); }
void PanelAjustes::CambioSensibilidadTouch(float valor) {
  mostrarTexto(txtSensibilidadTouch, ajustes::textoDecimal(valor));
}
void PanelAjustes::CambioSensibilidadMirilla(float valor) {
  mostrarTexto(txtSensibilidadMirilla, ajustes::textoDecimal(valor));
}

void PanelAjustes::CargarAjustesGeneral() {
  Preferences& prefs = world().service<Preferences>();
  valorSlider(sliderVolumen, prefs.getFloat("volumen", volumenDefecto));
  // With nothing stored the toggle goes on; a stored number other than kFpsAlto turns it off.
  if (Toggle* t = fps.get()) t->setIsOn(prefs.getInt("fps", ajustes::kFpsAlto) == ajustes::kFpsAlto);
  valorSlider(SensibilidadTouch, prefs.getFloat("sensibilidadTouch", sensibilidadDefectoTouch));
  valorSlider(SensibilidadMirilla, prefs.getFloat("sensibilidadMirilla", sensibilidadMirillaDefecto));
}

// Puts the values into Preferences without calling save(). GuardarAjustes does that afterwards,
// and another caller would have to do it too.
void PanelAjustes::GuardarAjustesGeneral() {
  Preferences& prefs = world().service<Preferences>();
  // A missing toggle counts as on.
  const int cuadros = ajustes::fpsDelInterruptor(fps ? fps->isOn() : true);
  prefs.setInt("fps", cuadros);
  prefs.setFloat("volumen", leerSlider(sliderVolumen, volumenDefecto));
  AjustarFps(cuadros);
  prefs.setFloat("sensibilidadTouch", leerSlider(SensibilidadTouch, sensibilidadDefectoTouch));
  prefs.setFloat("sensibilidadMirilla", leerSlider(SensibilidadMirilla, sensibilidadMirillaDefecto));
}

// Writes nothing to Preferences itself, so the defaults are stored only by a later save. The
// resolution is left as it is.
void PanelAjustes::RestablecerAjustesGeneral() {
  // toggle() flips the state, so it is called only when the toggle is off; otherwise restoring
  // would switch it off.
  if (Toggle* t = fps.get())
    if (!t->isOn()) t->toggle();
  AjustarFps(ajustes::kFpsAlto);
  valorSlider(sliderVolumen, volumenDefecto);
  valorSlider(SensibilidadTouch, sensibilidadDefectoTouch);
  valorSlider(SensibilidadMirilla, sensibilidadMirillaDefecto);
}

void PanelAjustes::AjustarFps(int cuadros) { world().service<Screen>().setTargetFrameRate(cuadros); }

void PanelAjustes::GuardarAjustes(const std::string& evento) {
  // The listener is handed the event's name, and names other than this one are ignored.
  if (evento != "guardarAjustes") return;
  GuardarAjustesGeneral();
  world().service<Preferences>().save();
  world().log().info("ajustesGuardados!");
}

void PanelAjustes::OnDropDownResolutionValueChange(int) {
  // The option's text is stored, not its index, so reordering the list does not change what a
  // stored choice means.
  if (Dropdown* d = _DropdownResolucion.get()) world().service<Preferences>().setString("resolucion", d->selectedText());
}

}  // namespace rf
