// UiView: which events show it.
#include "platform/ui/ui_view.hpp"

#include <algorithm>

namespace rf {

bool UiView::answers(const std::string& event) const {
  return std::find(showOn.begin(), showOn.end(), event) != showOn.end();
}

}  // namespace rf
