// CanvasGroup and how nested groups add up.
#include "platform/ui/canvas_group.hpp"

#include <vector>

namespace rf {

// Combines nested groups by collecting an object's ancestors and folding their groups into one
// state.
void CanvasGroup::describe(TypeBuilder<CanvasGroup>& b) {
  b.field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

void foldGroup(const CanvasGroup& g, GroupState& state) {
  if (!g.enabled()) return;
  // Discards what the ancestors added: 0.5 above a group of 0.8 gives 0.8 here instead of 0.4.
  if (g.ignoreParentGroups) state = {};
  state.alpha *= math::clamp01(g.alpha);
  state.interactable = state.interactable && g.interactable;
  state.blocksRaycasts = state.blocksRaycasts && g.blocksRaycasts;
}

GroupState groupStateOf(const GameObject& go) {
  std::vector<const GameObject*> chain;
  for (const Transform* t = &go.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
  GroupState s;
  // Runs from the root down, so that reset drops only groups further up.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const CanvasGroup* g : (*it)->getComponents<CanvasGroup>()) foldGroup(*g, s);
  return s;
}

}  // namespace rf
