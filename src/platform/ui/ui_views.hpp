// Named UI events, the views they switch and popups shown by name: the menus' navigation.
//
// Raising a UI event logs "ui event: NAME", shows every view (UiView) that answers to it while
// hiding its sibling views, then tells the listeners. A popup (Popup) is shown by name either
// at once, replacing the one showing, or queued behind the one showing and those already
// queued; each popup shown logs "popup: NAME". A popup ends when it is closed, when its object
// is deactivated or destroyed, or after its own display time; the next queued one follows.
#pragma once

#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "platform/core/service.hpp"

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class Component;
class Popup;

class UiViews : public Service {
public:
  explicit UiViews(World& world) : Service(world) {}

  void raiseEvent(std::string_view name);
  // `handler` hears every UI event while `listener` is active and enabled; it is dropped once
  // the listener is destroyed.
  SubscriptionId listen(Component& listener, std::function<void(const std::string&)> handler);
  void unlisten(SubscriptionId id) { events_.unsubscribe(id); }

  void showPopup(std::string_view name) { show(name, nullptr); }
  void showPopup(std::string_view name, std::string_view label);  // with its label text set
  void queuePopup(std::string_view name) { queue(name, nullptr); }
  void queuePopup(std::string_view name, std::string_view label);
  // Ends the popup showing; the next queued one (if any) shows.
  void closePopup();
  // The popup showing ("" for none) and those waiting, in order.
  const std::string& currentPopup() const { return current_.name; }
  Popup* currentPopupComponent() const;
  std::vector<std::string> queuedPopups() const;

  void input() override;  // popups that ended by time or by hand make way for the next
  void sceneLoaded(const std::string&) override { input(); }

private:
  struct Entry {
    std::string name;
    std::string label;
    bool hasLabel = false;
  };
  struct Showing {
    std::string name;
    Ref<Popup> popup;
    double shownAt = 0;  // real time
  };
  void show(std::string_view name, const std::string* label);
  void queue(std::string_view name, const std::string* label);
  void showNow(const Entry& e);
  void hideCurrent();
  void showNextQueued();
  Popup* findPopup(std::string_view name) const;

  Event<const std::string&> events_;
  Showing current_;
  std::deque<Entry> queue_;
};

}  // namespace rf
