// PostProcessVolume: a marker for screen effects. Nothing is drawn for it; the game finds and
// removes these at the lowest quality level.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class PostProcessVolume : public Component {
public:
  static constexpr const char* kTypeName = "PostProcessVolume";
  static void describe(TypeBuilder<PostProcessVolume>& b) {
    b.field("isGlobal", &PostProcessVolume::isGlobal)
        .field("weight", &PostProcessVolume::weight)
        .field("priority", &PostProcessVolume::priority);
  }

  bool isGlobal = true;
  float weight = 1;
  float priority = 0;
};

}  // namespace rf
