// Popup: its label and closing.
#include "platform/ui/popup.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_call.hpp"
#include "platform/ui/ui_views.hpp"

namespace rf {

// Lets a popup set its own label text and end itself, whether or not it is the one UiViews
// currently shows.
void Popup::describe(TypeBuilder<Popup>& b) {
  b.field("popupName", &Popup::popupName).field("label", &Popup::label).field("displayTime", &Popup::displayTime);
  uiMethod(b, "close", &Popup::close);
}

void Popup::setLabel(const std::string& text) {
  Text* t = label.get();
  if (!t) t = gameObject().getComponentInChildren<Text>(true);
  // With no text to write to, the label is dropped with a warning.
  if (!t) {
    world().log().warning("popup '" + shownName() + "' has no label text");
    return;
  }
  t->text = text;
}

void Popup::close() {
  UiViews& views = world().service<UiViews>();
  // Any popup other than the current one is only deactivated, so the current one stays up.
  if (views.currentPopupComponent() == this)
    views.closePopup();
  else
    gameObject().setActive(false);
}

}  // namespace rf
