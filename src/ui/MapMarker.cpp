/*
 * Works out visibility from a permanent flag and an end time on the game clock, with no timer to
 * run or cancel.
 */
#include "ui/MapMarker.hpp"

#include "platform/core/world.hpp"

#include <algorithm>

namespace rf {

void MapMarker::describe(TypeBuilder<MapMarker>& b) { b.field("isActive", &MapMarker::isActive).field("color", &MapMarker::color); }

void MapMarker::show(float seconds) {
  if (!(seconds > 0)) return;
  // A shorter call never cuts a longer one: with 5 seconds left, show(2) changes nothing.
  shownUntil_ = std::max(shownUntil_, world().time().time + seconds);
}

bool MapMarker::visible() const { return isActive || world().time().time < shownUntil_; }

}  // namespace rf
