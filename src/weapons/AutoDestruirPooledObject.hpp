// On a pooled object that simply gives itself back a fixed time after it is taken out (impacts,
// sounds, effects).
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class PoolManager;

class AutoDestruirPooledObject : public Component {
public:
  static constexpr const char* kTypeName = "AutoDestruirPooledObject";
  static void describe(TypeBuilder<AutoDestruirPooledObject>& b);

  void Awake() override;
  void OnEnable() override;

  float tiempoDestruir = 2;  // seconds from being taken out until it goes back
  Ref<PoolManager> poolManager;

private:
  Routine Devolver();
};

}  // namespace rf
