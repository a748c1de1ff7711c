// EngineSound: the engine note of a car. Each frame it sets the pitch of the AudioSource on its
// object from the speed of the CarPhysics on the same object: lowPitch standing still,
// highPitch at the car's maxSpeed and above. Put it beside the CarPhysics and a looping
// AudioSource with the engine clip; disabled, it leaves the pitch alone.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class EngineSound : public Component {
public:
  static constexpr const char* kTypeName = "EngineSound";
  static void describe(TypeBuilder<EngineSound>& b) {
    b.field("lowPitch", &EngineSound::lowPitch).field("highPitch", &EngineSound::highPitch).order(1100);
  }

  float lowPitch = 0.8f;
  float highPitch = 2.2f;

  // The pitch set at the last frame (lowPitch before the first).
  float pitch() const { return pitch_; }

  void Awake() override { pitch_ = lowPitch; }
  void Update() override;

private:
  float pitch_ = 0.8f;
};

}  // namespace rf
