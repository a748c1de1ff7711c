// A view of a canvas (a menu page): shown when one of its UI events is raised, which also hides
// the sibling views under the same parent.
#pragma once

#include "platform/core/component.hpp"

#include <string>
#include <vector>

namespace rf {

class UiView : public Component {
public:
  static constexpr const char* kTypeName = "UiView";
  static void describe(TypeBuilder<UiView>& b) { b.field("showOn", &UiView::showOn); }

  std::vector<std::string> showOn;  // UI event names

  bool answers(const std::string& event) const;
};

}  // namespace rf
