// The near-miss whistle: a random clip each time it is taken out, back in its pool after 1 s.
#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/core/component.hpp"

#include <vector>

namespace rf {

class AudioSource;
class PoolManager;

class SonidoBalaPasoCerca : public Component {
public:
  static constexpr const char* kTypeName = "SonidoBalaPasoCerca";
  static void describe(TypeBuilder<SonidoBalaPasoCerca>& b);

  void Awake() override;
  void OnEnable() override;

  Ref<PoolManager> poolManager;
  Ref<AudioSource> audioSource;
  std::vector<ClipRef> clips;

private:
  Routine Devolver();
};

}  // namespace rf
