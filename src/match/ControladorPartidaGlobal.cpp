/*
 * Turns the waiting room's dropdown choices into the match mode and length, applies the screen
 * resolution that fits the loaded scene, and closes the match on this peer with a won or lost
 * popup. Awake finds the dropdowns, attaches the handlers and runs the mode and resolution ones
 * once, so the fields agree with the view from the start. After that, dropdown changes,
 * MapaSeleccionado and scene loads drive the state. Resolution changes go through
 * CambiarResolucion and are announced a second later by OnChangeResolution.
 */
#include "match/ControladorPartidaGlobal.hpp"

#include "match/AdministradorRed.hpp"
#include "match/reglasResolucion.hpp"
#include "platform/core/world.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/render/screen.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/ui_views.hpp"
#include "player/VidaJugador.hpp"
#include "ui/PanelAjustes.hpp"
#include "ui/horizontalSelector.hpp"

#include <algorithm>

namespace rf {

namespace {

// Our views start switched off in data, so the tagged objects are looked for under inactive
// parents too.
void conEtiqueta(GameObject& go, std::string_view etiqueta, std::vector<Ref<GameObject>>& salida) {
  if (go.compareTag(etiqueta)) salida.emplace_back(&go);
  for (Transform* ch : go.transform().children()) conEtiqueta(ch->gameObject(), etiqueta, salida);
}

// A null root, an absent path and an object without a Dropdown all give null, which the callers
// check for, so Awake still completes without these views.
Dropdown* desplegableEn(GameObject* raiz, std::string_view ruta) {
  if (!raiz) return nullptr;
  Transform* t = raiz->transform().find(ruta);
  return t ? t->gameObject().getComponent<Dropdown>() : nullptr;
}

}  // namespace

void ControladorPartidaGlobal::describe(TypeBuilder<ControladorPartidaGlobal>& b) {
  b.field("modoJuego", &ControladorPartidaGlobal::modoJuego)
      .field("horizontalSelector", &ControladorPartidaGlobal::horizontalSelector);
}

// A negative value becomes a huge index in the unsigned cast, so the one comparison catches it too
// and gives "?".
const char* ControladorPartidaGlobal::nombreModo(modosJuego m) {
  const auto nombres = enumNames(m);
  const auto i = static_cast<std::size_t>(m);
  return i < nombres.size() ? nombres[i] : "?";
}

// Battle royale lasts 10 minutes whatever tiempoPartida holds, even after SetTiempoPartida.
int ControladorPartidaGlobal::GetTiempoPartida() const {
  return modoJuego == modosJuego::BattleRoyale ? 10 : tiempoPartida;
}

int ControladorPartidaGlobal::opcionTiempo() const { return _DropdownTiempo ? _DropdownTiempo->value() : 0; }

void ControladorPartidaGlobal::Awake() {
  Preferences& prefs = world().service<Preferences>();
  Screen& pantalla = world().service<Screen>();
  pantalla.setVSyncCount(0);
  pantalla.setTargetFrameRate(prefs.getInt("fps", 60));
  PanelAjustes::AplicarVolumenGuardado(world());

  UIJugadoresEncontrados.clear();
  for (GameObject* r : world().roots()) conEtiqueta(*r, "UIJugadoresEncontrados", UIJugadoresEncontrados);
  administradorRed = world().findObjectOfType<AdministradorRed>(true);
  GameObject* master = administradorRed && administradorRed->MasterCanvas ? administradorRed->MasterCanvas.get()
                                                                           : world().findByPath("Canvas - MasterCanvas");
  _DropdownModoJuego = desplegableEn(master, "View - salaEspera/DropdownModoJuego");
  _DropdownTiempo = desplegableEn(master, "View - salaEspera/DropdownTiempo");
  _DropdownResolucion = desplegableEn(master, "View - ajustes/PanelAjustes/contenedor/lista/Resolution/DropdownResolution");
  // Comes after the lookup because it trims the options and selects the saved one; the handler run
  // below then stores the resulting text back as the preference.
  calcularResolucionesDisponibles();

  if (_DropdownResolucion)
    _DropdownResolucion->onValueChanged.addListener(this, [this](int v) { OnDropDownResolutionValueChange(v); });
  if (_DropdownModoJuego)
    _DropdownModoJuego->onValueChanged.addListener(this, [this](int v) { OnDropDownModeValueChange(v); });
  if (_DropdownTiempo)
    _DropdownTiempo->onValueChanged.addListener(this, [this](int v) { OnDropDownTiempoValueChange(v); });

  if (_DropdownResolucion) OnDropDownResolutionValueChange(_DropdownResolucion->value());
  if (_DropdownModoJuego) OnDropDownModeValueChange(_DropdownModoJuego->value());
  // Option 0 gives 10 minutes and option 2 gives 2 * 5 + 10 = 20; a missing dropdown counts as
  // option 0.
  tiempoPartida = minutosDeOpcion(opcionTiempo());
  // The menu runs at native resolution; the saved preference waits for a map load.
  CambiarResolucion(world(), kResolucionNativa);
  StartCoroutine(OnChangeResolution());

  escenaCargada_ = world().sceneLoaded.subscribe(this, [this](const std::string& e) { AlCargarEscena(e); });
}

void ControladorPartidaGlobal::OnDestroy() { world().sceneLoaded.unsubscribe(escenaCargada_); }

void ControladorPartidaGlobal::OnApplicationQuit() { isQuiting(world()) = true; }

void ControladorPartidaGlobal::OnDropDownModeValueChange(int v) {
  // An unknown option leaves both the mode and the bot selector as they were.
  if (!esModoValido(v)) {
    world().log().warning("mode option " + std::to_string(v) + " is no game mode");
    return;
  }
  if (auto* selector = horizontalSelector.get()) {
    // Deathmatch, option 0, is the one mode that leaves the bot count adjustable.
    if (v != 0)
      selector->Deshabilitar();
    else
      selector->Habilitar();
  }
  modoJuego = static_cast<modosJuego>(v);
}

void ControladorPartidaGlobal::OnDropDownTiempoValueChange(int v) { tiempoPartida = minutosDeOpcion(v); }

// The preference holds the option's text, not its index, since removing options for a small
// display shifts the indexes.
void ControladorPartidaGlobal::OnDropDownResolutionValueChange(int) {
  if (!_DropdownResolucion) return;
  const std::string texto = _DropdownResolucion->selectedText();
  world().service<Preferences>().setString("resolucion", texto);
  if (texto == kOpcionesResolucion[0]) world().service<UiViews>().showPopup("alertaRendimiento");
}

// Battle royale overrides the settings without touching the dropdown values, so choosing another
// map restores them: with time option 2, the length goes to 10 and then back to 20.
void ControladorPartidaGlobal::MapaSeleccionado(bool isBattleRoyale) {
  for (Dropdown* d : {_DropdownModoJuego.get(), _DropdownTiempo.get()})
    if (d) d->interactable = !isBattleRoyale;
  if (isBattleRoyale) {
    modoJuego = modosJuego::BattleRoyale;
    tiempoPartida = 10;
    return;
  }
  if (_DropdownModoJuego) OnDropDownModeValueChange(_DropdownModoJuego->value());
  tiempoPartida = minutosDeOpcion(opcionTiempo());
}

void ControladorPartidaGlobal::calcularResolucionesDisponibles() {
  const Screen& pantalla = world().service<Screen>();
  const int ancho = pantalla.displayWidth();
  MejorResolucionSoportada(world()) = MejorResolucionPara(ancho, pantalla.displayHeight());
  if (!_DropdownResolucion) return;
  Dropdown& d = *_DropdownResolucion;
  const int ofrecidas = OpcionesOfrecidas(ancho);
  // The highest options go first: 3 kept means none removed, 1 kept means the top two removed.
  for (int i = 0; i < 3 - ofrecidas; ++i) {
    const auto& opciones = d.options();
    // Looked up by text because a removal shifts the positions behind it.
    auto it = std::find(opciones.begin(), opciones.end(), kOpcionesResolucion[static_cast<std::size_t>(i)]);
    if (it != opciones.end()) d.removeOptionAt(static_cast<int>(it - opciones.begin()));
  }
  const std::string guardada = world().service<Preferences>().getString("resolucion");
  // The index is chosen against the options left after trimming.
  if (auto indice = IndiceResolucionInicial(guardada, static_cast<int>(d.options().size())))
    d.setValueWithoutNotify(*indice);
}

void ControladorPartidaGlobal::CambiarResolucion(World& world, std::string_view valor) {
  Screen& pantalla = world.service<Screen>();
  // An empty result leaves the screen as it is.
  if (auto nuevo = ResolucionPara(valor, {pantalla.width(), pantalla.height()}, MejorResolucionSoportada(world)))
    pantalla.setResolution(nuevo->ancho, nuevo->alto, true);
}

Routine ControladorPartidaGlobal::OnChangeResolution() {
  co_await WaitForSeconds{1};
  Event<>& evento = eventoOnChangeResolution(world());
  if (evento.hasSubscribers()) evento.raise();
}

void ControladorPartidaGlobal::AlCargarEscena(const std::string& escena) {
  if (escena == "menu") {
    CambiarResolucion(world(), kResolucionNativa);
    StartCoroutine(OnChangeResolution());
  } else if (escena == "salaEspera") {
    for (auto& go : UIJugadoresEncontrados)
      if (go) go->setActive(true);
  } else {
    // Battle royale maps run at the low setting without overwriting the saved preference.
    if (modoJuego == modosJuego::BattleRoyale)
      CambiarResolucion(world(), "480p (low)");
    else
      CambiarResolucion(world(), world().service<Preferences>().getString("resolucion"));
    StartCoroutine(OnChangeResolution());
  }
}

void ControladorPartidaGlobal::finPartidaJugador() { VidaJugador::FinPartidaJugadorLocal(world()); }

void ControladorPartidaGlobal::finPartida(bool ganador) {
  AdministradorRed* red = administradorRed.get();
  if (!red) red = world().findObjectOfType<AdministradorRed>(true);
  if (!red || red->finJuego) return;
  // Set before the rest, so a repeated end, such as the clock reaching zero after a GunGame win,
  // returns above and shows no second popup.
  red->finJuego = true;
  StopAllCoroutines();
  finPartidaJugador();
  const std::string& escena = world().activeSceneName();
  // In the menu or the waiting room the flag stays set but no result is shown.
  if (escena == "menu" || escena == "salaEspera") return;
  if (red->MasterCanvas) red->MasterCanvas->setActive(true);
  world().service<Screen>().setCursorVisible(true);
  world().service<UiViews>().showPopup(ganador ? "ganaste" : "perdiste");
}

}  // namespace rf
