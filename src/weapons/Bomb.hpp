// The helicopter's bomb: explodes on its first collision, hides, and is gone 5.5 s later
// (10 s if it never lands).
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"

#include <cstdint>

namespace rf {

class Bomb : public Component {
public:
  static constexpr const char* kTypeName = "Bomb";
  static void describe(TypeBuilder<Bomb>& b);

  void Start() override;
  void OnCollisionEnter(const Collision& c) override;

  Template explosionParticulas, explosionParticulasMobile;
  std::uint32_t netIdEmisor = 9999;

private:
  bool explotada_ = false;
};

}  // namespace rf
