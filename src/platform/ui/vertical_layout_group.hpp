// Stacks the active children of a UI object from the top down, each as wide as the object less
// the padding and as tall as its own height, `spacing` apart: lists whose rows come and go
// (scoreboards, found matches, lobby entries) keep their order on screen.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class VerticalLayoutGroup : public Component {
public:
  static constexpr const char* kTypeName = "VerticalLayoutGroup";
  static void describe(TypeBuilder<VerticalLayoutGroup>& b) {
    b.field("spacing", &VerticalLayoutGroup::spacing).field("padding", &VerticalLayoutGroup::padding);
  }

  float spacing = 8;   // between two children, in the parent's units
  float padding = 0;   // around the stack

  // Places the children now (it also runs after every frame's updates).
  void arrange();
  void LateUpdate() override { arrange(); }
  void OnEnable() override { arrange(); }
};

}  // namespace rf
