// Visits every object of a world, active or not, in hierarchy order (roots in order, each
// object before its children). For look-ups that must see inactive objects (views, popups).
#pragma once

#include "platform/core/world.hpp"

namespace rf {

template <class F>
void walkTree(GameObject& go, F& f) {
  f(go);
  for (Transform* ch : go.transform().children()) walkTree(ch->gameObject(), f);
}

template <class F>
void walkWorld(World& world, F&& f) {
  const std::vector<GameObject*> roots = world.roots();
  for (GameObject* r : roots)
    if (!r->destroyed()) walkTree(*r, f);
}

}  // namespace rf
