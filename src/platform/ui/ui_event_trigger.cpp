// UiEventTrigger: scene calls run on a named UI event.
#include "platform/ui/ui_event_trigger.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/ui_views.hpp"

namespace rf {

void UiEventTrigger::describe(TypeBuilder<UiEventTrigger>& b) {
  b.field("event", &UiEventTrigger::event).field("onEvent", &UiEventTrigger::onEvent);
}

void UiEventTrigger::Awake() {
  world().service<UiViews>().listen(*this, [this](const std::string& e) {
    if (e == event) onEvent.invoke(*this);
  });
}

}  // namespace rf
