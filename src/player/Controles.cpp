/*
 * Lets the player rearrange the touch controls and remembers the result in Preferences, keyed by
 * control name. The control objects' own transforms are the working copy: loading writes stored
 * values into them, touches and the wheel change them in Update, and saving reads them back.
 * Opening the edit mode records the scene's positions once and then loads; leaving it saves. Two
 * selections carry a tap into later frames, one for dragging and one for scaling. Controls whose
 * reference is empty are skipped in each pass.
 */
#include "player/Controles.hpp"

#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_call.hpp"
#include "player/reglasControles.hpp"

#include <cmath>

namespace rf {

using namespace controles;

void Controles::describe(TypeBuilder<Controles>& b) {
  b.field("DesactivarTemporalmente", &Controles::DesactivarTemporalmente)
      .field("dispararSecundario", &Controles::dispararSecundario)
      .field("dispararPrincipal", &Controles::dispararPrincipal)
      .field("brincar", &Controles::brincar)
      .field("zoom", &Controles::zoom)
      .field("recargar", &Controles::recargar)
      .field("cambiarArma", &Controles::cambiarArma)
      .field("equipar", &Controles::equipar)
      .field("volar", &Controles::volar)
      .field("especial", &Controles::especial)
      .field("granadas", &Controles::granadas)
      .field("agacharse", &Controles::agacharse);
  uiMethod(b, "AbrirModoEdicion", &Controles::AbrirModoEdicion);
  uiMethod(b, "SalirModoEdicion", &Controles::SalirModoEdicion);
  uiMethod(b, "ReiniciarValoresPredeterminados", &Controles::ReiniciarValoresPredeterminados);
}

// Pairs names with fields by index, so this list must keep the same order and length as kNombres.
// An entry out of place would load and store one control's layout under another's name. An unknown
// name, or a field that is not set, gives null.
GameObject* Controles::control(std::string_view n) const {
  const Ref<GameObject>* campos[] = {&dispararPrincipal, &dispararSecundario, &brincar, &agacharse, &zoom, &recargar,
                                     &cambiarArma,       &equipar,            &volar,   &especial,  &granadas};
  for (std::size_t i = 0; i < kNombres.size(); ++i)
    if (n == kNombres[i]) return campos[i]->get();
  return nullptr;
}

void Controles::ordenCanvas(int orden) {
  if (Canvas* c = getComponent<Canvas>()) c->sortingOrder = orden;
}

void Controles::AbrirModoEdicion() {
  for (auto& o : DesactivarTemporalmente)
    if (o) o->setActive(false);
  // The defaults must be recorded before the stored layout is loaded, because they are read from
  // the controls' present positions. In the other order a reset could return to the player's
  // layout instead of the scene's.
  GuardarPosicionesPorDefecto();
  CargarValores();
  ordenCanvas(10);
  modoEdicion = true;
}

void Controles::SalirModoEdicion() {
  // Reactivates each listed object without asking whether it was active before editing began.
  for (auto& o : DesactivarTemporalmente)
    if (o) o->setActive(true);
  GuardarCambios();
  ordenCanvas(0);
  modoEdicion = false;
  // Update stops running its editing part now, so it would not clear these. A kept scale selection
  // would leave the old control open to pinch and wheel when editing starts again.
  objSeleccionadoMover = nullptr;
  objSeleccionadoEscalar = nullptr;
}

void Controles::GuardarPosicionesPorDefecto() {
  Preferences& prefs = world().service<Preferences>();
  // Runs once per set of preferences. A second recording would replace the scene's positions with
  // ones the player has already moved.
  if (prefs.getInt("posicionesPredeterminadasGuardadas", 0) != 0) return;
  prefs.setInt("posicionesPredeterminadasGuardadas", 1);
  for (const char* n : kNombres)
    if (GameObject* c = control(n)) {
      const Vec3 p = c->transform().position();
      prefs.setFloat(clavePosXPredeterminado(n), p.x);
      prefs.setFloat(clavePosYPredeterminado(n), p.y);
    }
}

// A position key that is absent falls back to where the control stands, so a control never saved
// keeps its place. An absent scale falls back to 1, not to the control's present scale.
void Controles::CargarValores() {
  Preferences& prefs = world().service<Preferences>();
  for (const char* n : kNombres)
    if (GameObject* c = control(n)) {
      const Vec3 p = c->transform().position();
      c->transform().setPosition({prefs.getFloat(clavePosX(n), p.x), prefs.getFloat(clavePosY(n), p.y), 0});
    }
  for (const char* n : kNombres)
    if (GameObject* c = control(n)) {
      const float e = prefs.getFloat(claveEscala(n), 1);
      c->transform().setLocalScale({e, e, e});
    }
}

void Controles::GuardarCambios() {
  Preferences& prefs = world().service<Preferences>();
  for (const char* n : kNombres)
    if (GameObject* c = control(n)) {
      const Vec3 p = c->transform().position();
      prefs.setFloat(clavePosX(n), p.x);
      prefs.setFloat(clavePosY(n), p.y);
    }
  // One number per control is enough because the editing code sets the same scale on all three
  // axes.
  for (const char* n : kNombres)
    if (GameObject* c = control(n)) prefs.setFloat(claveEscala(n), c->transform().localScale().x);
  // Written at once: a layout the player just made must survive the game being killed.
  prefs.save();
}

// Changes only the transforms. The stored layout stays as it was until GuardarCambios runs, as it
// does on leaving the edit mode. No default scale is recorded, so sizes return to 1.
void Controles::ReiniciarValoresPredeterminados() {
  Preferences& prefs = world().service<Preferences>();
  for (const char* n : kNombres)
    if (GameObject* c = control(n)) {
      const Vec3 p = c->transform().position();
      c->transform().setPosition(
          {prefs.getFloat(clavePosXPredeterminado(n), p.x), prefs.getFloat(clavePosYPredeterminado(n), p.y), 0});
    }
  for (const char* n : kNombres)
    if (GameObject* c = control(n)) c->transform().setLocalScale({1, 1, 1});
}

// A layout the player stored is the one played with, from the first match after a restart;
// before any was stored the scene's layout stands.
void Controles::Start() {
  if (world().service<Preferences>().getInt("posicionesPredeterminadasGuardadas", 0) != 0) CargarValores();
}

// The number of touches decides the action: one selects and drags, two scale, and any count but
// one ends the drag. After a pinch the finger left on the screen therefore moves nothing until a
// control is pressed again.
void Controles::Update() {
  if (!modoEdicion) return;
  const Input& input = world().service<Input>();
  const int toques = input.touchCount();
  if (toques == 1)
    for (const Seleccion& s : kSeleccion)
      if (input.getButtonDown(s.boton)) {
        // The scale selection outlives the touch, so a control tapped with one finger can be
        // pinched afterwards with two.
        objSeleccionadoMover = objSeleccionadoEscalar = control(s.control);
        break;
      }
  if (toques != 1) {
    objSeleccionadoMover = nullptr;
  } else if (GameObject* m = objSeleccionadoMover.get()) {
    const Vec2 p = input.getTouch(0).position;
    m->transform().setPosition({p.x, p.y, 0});
  }
  GameObject* e = objSeleccionadoEscalar.get();
  if (toques == 2 && e) {
    const Touch& a = input.getTouch(0);
    const Touch& b = input.getTouch(1);
    // Subtracting each finger's delta gives the gap in the previous frame. With one finger still
    // at x = 100 and the other moved from 280 to 300, the gap grows from 180 to 200.
    const float antes = distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
    const float ahora = distance(a.position, b.position);
    const float s = escalaPellizco(e->transform().localScale().x, antes, ahora);
    e->transform().setLocalScale({s, s, s});
  }
  // The desktop has no pinch: the wheel scales the selected control.
  if (e && input.scrollDelta() != 0) {
    const float s = escalaRueda(e->transform().localScale().x, input.scrollDelta());
    e->transform().setLocalScale({s, s, s});
  }
}

}  // namespace rf
