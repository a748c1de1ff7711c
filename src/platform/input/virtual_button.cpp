// VirtualButton: fingers on it hold its virtual button.
#include "platform/input/virtual_button.hpp"

#include "platform/core/world.hpp"
#include "platform/input/input.hpp"

#include <algorithm>

namespace rf {

namespace {
// Turns pointer events into holds on the Input service, named by finger: finger 3 holds as
// "touch:3", so lifting one of two fingers leaves the other's hold. fingers_ lists the holds still
// to be released, which makes a repeated down or an unmatched up do nothing.
std::string holder(int finger) { return "touch:" + std::to_string(finger); }
}  // namespace

void VirtualButton::onPointerDown(const PointerEvent& e) {
  if (buttonName.empty() || std::find(fingers_.begin(), fingers_.end(), e.pointerId) != fingers_.end()) return;
  fingers_.push_back(e.pointerId);
  world().service<Input>().pressButton(buttonName, holder(e.pointerId));
}

void VirtualButton::onPointerUp(const PointerEvent& e) {
  auto it = std::find(fingers_.begin(), fingers_.end(), e.pointerId);
  if (it == fingers_.end()) return;
  fingers_.erase(it);
  world().service<Input>().releaseButton(buttonName, holder(e.pointerId));
}

void VirtualButton::OnDisable() {
  // Uses findService so that a world without Input just clears the list.
  if (Input* input = world().findService<Input>())
    for (int f : fingers_) input->releaseButton(buttonName, holder(f));
  fingers_.clear();
}

}  // namespace rf
