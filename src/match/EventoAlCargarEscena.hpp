// Raises a UI event (and shows an object) each time a given scene loads: the persistent menu
// canvas opens on its main view whenever a device comes back to the menu, however it left.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"

#include <string>

namespace rf {

class EventoAlCargarEscena : public Component {
public:
  static constexpr const char* kTypeName = "EventoAlCargarEscena";
  static void describe(TypeBuilder<EventoAlCargarEscena>& b);

  void Awake() override;
  void OnDestroy() override;

  std::string escena;       // the scene name listened for
  std::string evento;       // the UI event raised; empty for none
  Ref<GameObject> activar;  // activated first; null for none

private:
  SubscriptionId suscripcion_ = 0;
};

}  // namespace rf
