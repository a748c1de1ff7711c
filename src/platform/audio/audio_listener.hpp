// AudioListener: the ears of the world, on its camera.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

// The first enabled listener hears the world's sources from its object's position and
// orientation; with none enabled nothing is heard.
class AudioListener : public Component {
public:
  static constexpr const char* kTypeName = "AudioListener";
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace rf
