#include "platform/ui/canvas_group.hpp"

#include <vector>

namespace rf {

void CanvasGroup::describe(TypeBuilder<CanvasGroup>& b) {
  b.field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

void applyGroups(const GameObject& go, GroupState& state) {
  for (const CanvasGroup* g : go.getComponents<CanvasGroup>()) {
    if (!g->enabled()) continue;
    if (g->ignoreParentGroups) state = {};
    state.alpha *= math::clamp01(g->alpha);
    state.interactable = state.interactable && g->interactable;
    state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
  }
}

GroupState groupStateOf(const GameObject& go) {
  std::vector<const GameObject*> chain;
  for (const Transform* t = &go.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
  GroupState s;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) applyGroups(**it, s);
  return s;
}

}  // namespace rf
