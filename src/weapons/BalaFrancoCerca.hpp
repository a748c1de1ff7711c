// Dropped along a sniper's tracer: flies ahead and plays the near-miss sound of any other player
// whose trigger it crosses. Destroyed after 4 s.
#pragma once

#include "platform/core/component.hpp"

#include <cstdint>

namespace rf {

class Rigidbody;

class BalaFrancoCerca : public Component {
public:
  static constexpr const char* kTypeName = "BalaFrancoCerca";
  static void describe(TypeBuilder<BalaFrancoCerca>& b);

  void Start() override;
  void OnTriggerEnter(Collider& otro) override;

  std::uint32_t idEmisor = 999;
  Ref<Rigidbody> rigidbody;
};

}  // namespace rf
