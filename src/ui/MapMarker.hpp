// A minimap marker: an object that can appear on the local player's minimap, always while
// `isActive` or for a few seconds after `show` (a shot gives a player away for a moment).
#pragma once

#include "platform/core/component.hpp"
#include "platform/math/math.hpp"

namespace rf {

class MapMarker : public Component {
public:
  static constexpr const char* kTypeName = "MapMarker";
  static void describe(TypeBuilder<MapMarker>& b);

  // Shown for `seconds` of game time from now (on top of `isActive`).
  void show(float seconds);
  bool visible() const;

  bool isActive = false;  // shown permanently (set in data, or by the owner's logic)
  Color color{1, 0, 0, 1};

private:
  double shownUntil_ = -1;  // game time the last show() ends
};

}  // namespace rf
