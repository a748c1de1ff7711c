// Toggle: state, notification and its on-graphic.
#include "platform/ui/toggle.hpp"

namespace rf {

// Flips an on/off state, tells listeners and enables the graphic to match. A click goes through
// toggle and then setIsOn, which updates the state and graphic before listeners run.
void Toggle::describe(TypeBuilder<Toggle>& b) {
  b.inherit<Selectable>()
      .field("isOn", &Toggle::isOn_)
      .field("graphic", &Toggle::graphic)
      .field("onValueChanged", &Toggle::onValueChanged);
  uiMethod(b, "setIsOn", &Toggle::setIsOn);
}

void Toggle::showGraphic() {
  if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  showGraphic();
}

void Toggle::setIsOn(bool on) {
  // Setting the present state again tells nobody.
  if (on == isOn_) return;
  setIsOnWithoutNotify(on);
  onValueChanged.invoke(*this, on);
}

bool Toggle::toggle() {
  if (!isInteractable()) return false;
  setIsOn(!isOn_);
  return true;
}

}  // namespace rf
