// A drop-down list of text options with one selected by index. A click opens the list under
// it (on top of its canvas, with a screen-wide blocker behind that closes it); a click on an
// item selects it. The caption text shows the selected option.
#pragma once

#include "platform/ui/pointer_events.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_action.hpp"

#include <string>
#include <vector>

namespace rf {

class Text;

class Dropdown : public Selectable, public PointerClickHandler {
public:
  static constexpr const char* kTypeName = "Dropdown";
  static void describe(TypeBuilder<Dropdown>& b);

  Ref<Text> captionText;
  UiAction<int> onValueChanged;  // with the new index, on every change

  // The selected index: clamped to the options; 0 with no options. Setting the index already
  // selected tells nobody.
  int value() const { return value_; }
  void setValue(int index) { set(index, true); }
  void setValueWithoutNotify(int index) { set(index, false); }

  const std::vector<std::string>& options() const { return options_; }
  // The selected option's text; empty with no options.
  std::string selectedText() const;
  void addOption(std::string text);
  void addOptions(const std::vector<std::string>& texts);
  // Removing never tells the listeners; an index past the end moves to the last option.
  void clearOptions();
  void removeOptionAt(int index);
  void refreshShownValue();

  bool isExpanded() const { return static_cast<bool>(list_); }
  void show();
  void hide();
  void onPointerClick(const PointerEvent&) override;

  void Awake() override;
  void OnDisable() override { hide(); }

private:
  friend class DropdownItem;
  void set(int index, bool notify);

  std::vector<std::string> options_;
  int value_ = 0;
  Ref<GameObject> list_;     // the open list
  Ref<GameObject> blocker_;  // behind it, closing it on a click elsewhere
};

}  // namespace rf
