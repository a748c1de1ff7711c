// An impact effect: gives itself back like any timed pooled effect and plays a random impact
// sound of its surface each time it is taken out.
#pragma once

#include "platform/audio/audio_clip.hpp"
#include "weapons/AutoDestruirPooledObject.hpp"

#include <vector>

namespace rf {

class AudioSource;

class Hit : public AutoDestruirPooledObject {
public:
  static constexpr const char* kTypeName = "Hit";
  static void describe(TypeBuilder<Hit>& b);

  void Awake() override;
  void OnEnable() override;

  std::vector<ClipRef> efectosColisionSuelo;
  Ref<AudioSource> source;
};

}  // namespace rf
