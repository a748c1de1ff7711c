// Base of the widgets a player operates (buttons, toggles, sliders, drop-downs). A widget takes
// input only while it is interactable, active and enabled, and no canvas group around it has
// turned interaction off.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class Selectable : public Component {
public:
  static void describe(TypeBuilder<Selectable>& b) { b.field("interactable", &Selectable::interactable); }

  bool interactable = true;

  bool isInteractable() const;
};

}  // namespace rf
