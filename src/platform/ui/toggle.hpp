// An on/off switch: a click flips it. Its `graphic` (a check mark, a knob) is enabled while on.
#pragma once

#include "platform/ui/graphic.hpp"
#include "platform/ui/pointer_events.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_action.hpp"

namespace rf {

class Toggle : public Selectable, public PointerClickHandler {
public:
  static constexpr const char* kTypeName = "Toggle";
  static void describe(TypeBuilder<Toggle>& b);

  Ref<Graphic> graphic;
  UiAction<bool> onValueChanged;  // with the new state, on every change

  bool isOn() const { return isOn_; }
  void setIsOn(bool on);               // tells the listeners when it changes
  void setIsOnWithoutNotify(bool on);
  // As a player's click: flips and tells the listeners, or nothing (false) when not interactable.
  bool toggle();
  void onPointerClick(const PointerEvent&) override { toggle(); }

  void Awake() override { showGraphic(); }

private:
  void showGraphic();
  bool isOn_ = false;
};

}  // namespace rf
