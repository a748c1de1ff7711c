// The small readout of the frame rate (smoothed) and, every ten seconds, the screen size.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/per_world.hpp"
#include "platform/core/routine.hpp"

namespace rf {

class Text;

class DebugUI : public Component {
public:
  static constexpr const char* kTypeName = "DebugUI";
  static void describe(TypeBuilder<DebugUI>& b);

  static inline PerWorld<Ref<DebugUI>> Instance;

  Ref<Text> fpsText;
  float deltaTime = 0;  // smoothed frame time, seconds
  Ref<Text> textoResolucion;

  void Start() override;
  void Update() override;

private:
  Routine Resolucion();
};

}  // namespace rf
