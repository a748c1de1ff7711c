// Button: a click runs its listeners.
#include "platform/ui/button.hpp"

namespace rf {

void Button::describe(TypeBuilder<Button>& b) {
  b.inherit<Selectable>().field("onClick", &Button::onClick);
  uiMethod(b, "click", &Button::clickFromCall);
}

bool Button::click() {
  if (!isInteractable()) return false;
  onClick.invoke(*this);
  return true;
}

}  // namespace rf
