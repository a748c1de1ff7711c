// One crosshair style: its own scene object under the crosshair's root, with its images. The
// crosshair shows one at a time and tints it while a target is under it.
#pragma once

#include "platform/core/component.hpp"

#include <vector>

namespace rf {

class Graphic;

class CrosshairStyle : public Component {
public:
  static constexpr const char* kTypeName = "CrosshairStyle";
  static void describe(TypeBuilder<CrosshairStyle>& b);

  void Awake() override;

  // Every graphic to `color` over `duration` real seconds; back to each one's own colour.
  void FadeTo(const Color& color, float duration);
  void FadeToDefault(float duration);

  bool isStatic = false;         // never spreads, shrinks or follows the pointer
  float NormalScaleAmount = 0;   // (kept for the scene; nothing reads it)
  float OnFireScaleAmount = 0;   // width and height of the mark right after a shot
  float OnAimScaleAmount = 0;    // width and height the mark eases to while aiming
  std::vector<Ref<Graphic>> graphics;
  std::vector<Color> defaultColors;
};

}  // namespace rf
