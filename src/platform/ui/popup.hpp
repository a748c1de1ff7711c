// A popup, shown and ended by name through UiViews. Its object is active exactly while it shows.
#pragma once

#include "platform/core/component.hpp"

#include <string>

namespace rf {

class Text;

class Popup : public Component {
public:
  static constexpr const char* kTypeName = "Popup";
  static void describe(TypeBuilder<Popup>& b);

  std::string popupName;    // the name it is shown by; empty: the object's name
  Ref<Text> label;          // the text a "show with label" sets; null: the first text inside
  float displayTime = 0;    // seconds of real time before it ends by itself; 0: until closed

  const std::string& shownName() const { return popupName.empty() ? name() : popupName; }
  void setLabel(const std::string& text);
  // Ends this popup (a close button binds to it).
  void close();
};

}  // namespace rf
