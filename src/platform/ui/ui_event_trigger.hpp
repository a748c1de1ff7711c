// Runs calls bound in data when a named UI event is raised, while the component is enabled.
#pragma once

#include "platform/core/component.hpp"
#include "platform/ui/ui_action.hpp"

#include <string>

namespace rf {

class UiEventTrigger : public Component {
public:
  static constexpr const char* kTypeName = "UiEventTrigger";
  static void describe(TypeBuilder<UiEventTrigger>& b);

  std::string event;         // the UI event name
  UiAction<> onEvent;

  void Awake() override;
};

}  // namespace rf
