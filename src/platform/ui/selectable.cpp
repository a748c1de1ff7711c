// Selectable: whether a widget takes input now.
#include "platform/ui/selectable.hpp"

#include "platform/ui/canvas_group.hpp"

namespace rf {

bool Selectable::isInteractable() const {
  return interactable && isActiveAndEnabled() && groupStateOf(gameObject()).interactable;
}

}  // namespace rf
