#include "player/TouchField.hpp"

#include "match/ControladorPartidaGlobal.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen_size.hpp"

namespace rf {

void TouchField::describe(TypeBuilder<TouchField>& b) {
  b.field("limiteEjeX", &TouchField::limiteEjeX).field("escala", &TouchField::escala).order(-200);  // before the look
}

void TouchField::OnEnable() {
  resolucion_ =
      ControladorPartidaGlobal::eventoOnChangeResolution(world()).subscribe(this, [this] { CambioResolucion(); });
  // Also now: until the first resolution change every touch, the joystick's too, would look.
  CambioResolucion();
}

void TouchField::OnDisable() {
  ControladorPartidaGlobal::eventoOnChangeResolution(world()).unsubscribe(resolucion_);
  // A hidden field (the controls swapped for a vehicle's) must not leave its last drag turning
  // the view, nor a finger it no longer follows.
  TouchDist = {0, 0};
  fingerId = kSinDedo;
}

void TouchField::CambioResolucion() {
  pantalla_ = screenSize(world());
  if (const RectTransform* rt = getComponent<RectTransform>()) limiteEjeX = rt->screenPosition().x;
  escala = EscalaToque(world().service<Preferences>().getString("resolucion"));
}

void TouchField::Update() {
  // The screen also changes size without the resolution event (a map applying the stored
  // resolution, a window resized); the field's edge must follow at once, or for a while every
  // look finger lands on the wrong side of it.
  if (!(screenSize(world()) == pantalla_)) CambioResolucion();
  EstadoToque e{TouchDist, fingerId, PosicionAnterior};
  PasoToque(e, world().service<Input>().touches(), limiteEjeX, escala);
  TouchDist = e.TouchDist;
  fingerId = e.fingerId;
  PosicionAnterior = e.PosicionAnterior;
}

}  // namespace rf
