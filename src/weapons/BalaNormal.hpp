// The visible bullet of a hit-scan shot: flies at a fixed speed to the point the shot hit, then
// goes back to its pool. On peers other than the shooter's its trigger whistles past players.
#pragma once

#include "platform/core/component.hpp"
#include "platform/math/math.hpp"

#include <cstdint>
#include <string>

namespace rf {

class PoolManager;

class BalaNormal : public Component {
public:
  static constexpr const char* kTypeName = "BalaNormal";
  static void describe(TypeBuilder<BalaNormal>& b);

  static constexpr float kLlegada = 0.3f;         // this close to its end it is done
  static constexpr float kDistanciaSilbido = 13;  // no whistle this close to its end

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& otro) override;

  std::string nombre = "balaNormal";
  std::uint32_t idEmisor = 999;
  Vec3 posicionFinal{0, 0, 0};
  float velocidad = 180;
  Ref<PoolManager> poolManager;
};

}  // namespace rf
