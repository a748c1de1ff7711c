// UI events switching views, listeners, and the popup queue.
#include "platform/ui/ui_views.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/popup.hpp"
#include "platform/ui/tree_walk.hpp"
#include "platform/ui/ui_view.hpp"

#include <algorithm>

namespace rf {

// Switches menu views on named events and runs one popup at a time with a queue behind it.
// raiseEvent first collects the views that answer, then hides their siblings, then activates them,
// and only then calls listeners, who thus find the new views in place. Popups pass through
// showNow, which fills current_; an empty name there means none is showing, and input, closePopup
// and queue all decide by it.
void UiViews::raiseEvent(std::string_view nameView) {
  const std::string name(nameView);
  world().log().info("ui event: " + name);
  std::vector<GameObject*> shown;
  walkWorld(world(), [&](GameObject& go) {
    for (UiView* v : go.getComponents<UiView>())
      if (v->answers(name)) {
        shown.push_back(&go);
        break;
      }
  });
  for (GameObject* go : shown) {
    const Transform* parent = go->transform().parent();
    std::vector<GameObject*> siblings;
    if (parent) {
      for (Transform* t : parent->children()) siblings.push_back(&t->gameObject());
    } else {
      siblings = world().roots();
    }
    // Only siblings with a UiView are hidden, and those answering the same event stay, so two
    // pages under one parent can show together.
    for (GameObject* s : siblings)
      if (s != go && s->getComponent<UiView>() && std::find(shown.begin(), shown.end(), s) == shown.end())
        s->setActive(false);
  }
  for (GameObject* go : shown) go->setActive(true);
  events_.raise(name);
}

SubscriptionId UiViews::listen(Component& listener, std::function<void(const std::string&)> handler) {
  Ref<Component> ref(&listener);
  return events_.subscribe(&listener, [this, ref, handler = std::move(handler)](const std::string& e) {
    Component* c = ref.get();
    // The Ref guards against a destroyed listener; an inactive one misses the event but stays
    // subscribed.
    if (!c || !c->isActiveAndEnabled()) return;
    try {
      handler(e);
    } catch (...) {
      world().reportException("UI event listener " + c->type().name + " on '" + c->name() + "'",
                              std::current_exception());
    }
  });
}

void UiViews::showPopup(std::string_view name, std::string_view label) {
  const std::string l(label);
  show(name, &l);
}

void UiViews::queuePopup(std::string_view name, std::string_view label) {
  const std::string l(label);
  queue(name, &l);
}

void UiViews::show(std::string_view name, const std::string* label) {
  // Replaces the showing popup only; queue_ is left alone and continues afterwards.
  hideCurrent();
  showNow(Entry{std::string(name), label ? *label : std::string(), label != nullptr});
}

void UiViews::queue(std::string_view name, const std::string* label) {
  Entry e{std::string(name), label ? *label : std::string(), label != nullptr};
  if (current_.name.empty())
    showNow(e);
  else
    queue_.push_back(std::move(e));
}

Popup* UiViews::findPopup(std::string_view name) const {
  Popup* found = nullptr;
  walkWorld(world(), [&](GameObject& go) {
    // The walk has no early stop, so this check makes the first match win.
    if (found) return;
    for (Popup* p : go.getComponents<Popup>())
      if (p->shownName() == name) {
        found = p;
        return;
      }
  });
  return found;
}

void UiViews::showNow(const Entry& e) {
  world().log().info("popup: " + e.name);
  Popup* p = findPopup(e.name);
  if (!p) {
    world().log().warning("no popup named '" + e.name + "' in the scene");
    // Leaving current_ empty lets showNextQueued go on to the next entry instead of waiting for a
    // missing popup.
    current_ = {};
    return;
  }
  current_ = {e.name, Ref<Popup>(p), world().time().unscaledTime};
  // The label is set before activation. An empty label still overwrites the text; only a popup
  // shown without one keeps its own.
  if (e.hasLabel) p->setLabel(e.label);
  p->gameObject().setActive(true);
}

void UiViews::hideCurrent() {
  Popup* p = current_.popup.get();
  // Cleared before deactivation, so code run by setActive sees no popup showing.
  current_ = {};
  if (p) p->gameObject().setActive(false);
}

void UiViews::showNextQueued() {
  while (current_.name.empty() && !queue_.empty()) {
    Entry e = std::move(queue_.front());
    queue_.pop_front();
    showNow(e);
  }
}

void UiViews::closePopup() {
  hideCurrent();
  showNextQueued();
}

Popup* UiViews::currentPopupComponent() const { return current_.popup.get(); }

std::vector<std::string> UiViews::queuedPopups() const {
  std::vector<std::string> names;
  for (const Entry& e : queue_) names.push_back(e.name);
  return names;
}

void UiViews::input() {
  if (current_.name.empty()) {
    showNextQueued();
    return;
  }
  Popup* p = current_.popup.get();
  if (!p || !p->gameObject().activeSelf()) {
    current_ = {};
  } else if (p->displayTime > 0 && world().time().unscaledTime - current_.shownAt + 1e-9 >= p->displayTime) {
    // With displayTime 2 and shownAt 10 this runs from time 12 on; the 1e-9 absorbs rounding, and
    // a displayTime of 0 never expires.
    hideCurrent();
  }
  showNextQueued();
}

}  // namespace rf
