// Environment: a scene's sky, ambient light and fog. The first one on an active object counts;
// without one, the defaults below. Colours are sRGB.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class Environment : public Component {
public:
  static constexpr const char* kTypeName = "Environment";
  static void describe(TypeBuilder<Environment>& b);

  Color skyZenith{0.25f, 0.45f, 0.75f, 1};
  Color skyHorizon{0.75f, 0.84f, 0.92f, 1};
  Color skyGround{0.38f, 0.37f, 0.35f, 1};
  Color ambientSky{0.55f, 0.60f, 0.70f, 1};     // light from above on faces the sun misses
  Color ambientGround{0.32f, 0.30f, 0.28f, 1};  // light from below
  bool fog = true;
  Color fogColor{0.75f, 0.84f, 0.92f, 1};
  float fogStart = 60;   // metres
  float fogEnd = 350;
  float shadowStrength = 0.7f;  // 0 none, 1 black
  float shadowDistance = 50;    // metres from the camera
};

}  // namespace rf
