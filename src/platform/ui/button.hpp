// A push button: a click (a touch that lands and lifts on it) runs its listeners.
#pragma once

#include "platform/ui/pointer_events.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_action.hpp"

namespace rf {

class Button : public Selectable, public PointerClickHandler {
public:
  static constexpr const char* kTypeName = "Button";
  static void describe(TypeBuilder<Button>& b);

  UiAction<> onClick;

  // As a player's click: runs the listeners, or nothing (false) when not interactable.
  bool click();
  void onPointerClick(const PointerEvent&) override { click(); }

private:
  void clickFromCall() { click(); }
};

}  // namespace rf
