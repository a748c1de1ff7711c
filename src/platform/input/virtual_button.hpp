// An on-screen button that holds a virtual button by name while a finger presses it: down when
// a finger lands on its rectangle, up when the last finger on it lifts (wherever it lifts).
#pragma once

#include "platform/core/component.hpp"
#include "platform/ui/pointer_events.hpp"

#include <string>
#include <vector>

namespace rf {

class VirtualButton : public Component, public PointerDownHandler, public PointerUpHandler {
public:
  static constexpr const char* kTypeName = "VirtualButton";
  static void describe(TypeBuilder<VirtualButton>& b) { b.field("buttonName", &VirtualButton::buttonName); }

  std::string buttonName;  // e.g. "Disparar"

  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void OnDisable() override;  // a hidden button lets go

private:
  std::vector<int> fingers_;  // pressing it now
};

}  // namespace rf
