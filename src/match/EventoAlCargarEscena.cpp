/*
 * Subscribes to the world's scene-loaded signal in Awake, acts when the loaded name equals
 * `escena`, and ends the subscription in OnDestroy.
 */
#include "match/EventoAlCargarEscena.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/ui_views.hpp"

namespace rf {

void EventoAlCargarEscena::describe(TypeBuilder<EventoAlCargarEscena>& b) {
  b.field("escena", &EventoAlCargarEscena::escena)
      .field("evento", &EventoAlCargarEscena::evento)
      .field("activar", &EventoAlCargarEscena::activar);
}

void EventoAlCargarEscena::Awake() {
  // The lambda captures `this`, so the subscription must not outlive the component; the id is kept
  // for OnDestroy.
  suscripcion_ = world().sceneLoaded.subscribe(this, [this](const std::string& cargada) {
    if (cargada != escena) return;
    if (activar) activar->setActive(true);
    if (!evento.empty()) world().service<UiViews>().raiseEvent(evento);
  });
}

void EventoAlCargarEscena::OnDestroy() { world().sceneLoaded.unsubscribe(suscripcion_); }

}  // namespace rf
