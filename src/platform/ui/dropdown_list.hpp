// The parts of an open drop-down list: each item selects its option; the blocker behind the
// list closes it. Made by Dropdown::show, never by data.
#pragma once

#include "platform/ui/pointer_events.hpp"
#include "platform/ui/selectable.hpp"

namespace rf {

class Dropdown;

class DropdownItem : public Selectable, public PointerClickHandler {
public:
  static constexpr const char* kTypeName = "DropdownItem";
  Ref<Dropdown> dropdown;
  int index = 0;
  void onPointerClick(const PointerEvent&) override;
};

class DropdownBlocker : public Component, public PointerClickHandler {
public:
  static constexpr const char* kTypeName = "DropdownBlocker";
  Ref<Dropdown> dropdown;
  void onPointerClick(const PointerEvent&) override;
};

}  // namespace rf
