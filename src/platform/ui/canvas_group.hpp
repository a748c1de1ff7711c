// Opacity and interactivity of a whole UI subtree at once. Groups nest: alphas multiply and
// the flags combine, up to a group that ignores its parents.
//   alpha          0 hides the subtree: nothing in it is drawn or takes touches
//   interactable   false makes every widget in it refuse clicks
//   blocksRaycasts false lets touches go through it to what lies behind
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class CanvasGroup : public Component {
public:
  static constexpr const char* kTypeName = "CanvasGroup";
  static void describe(TypeBuilder<CanvasGroup>& b);

  float alpha = 1;  // 0..1
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// What the groups around an object (its own and its ancestors') add up to.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool takesTouches() const { return blocksRaycasts && alpha > 0; }
};

GroupState groupStateOf(const GameObject& go);
// Folds one group (when enabled) into the state of the groups above it.
void foldGroup(const CanvasGroup& group, GroupState& state);

}  // namespace rf
