// Base of the UI objects that draw something (images, texts). A graphic is also what touches
// hit: only enabled graphics marked as raycast targets take them.
#pragma once

#include "platform/core/component.hpp"

namespace rf {

class Graphic : public Component {
public:
  static void describe(TypeBuilder<Graphic>& b);

  Color color = Color::white();
  bool raycastTarget = true;  // takes touches (an invisible image with this on is a touch area)

  // Moves `color` to `target` over `duration` seconds (real time when ignoreTimeScale), replacing
  // a fade in progress; 0 sets it at once.
  void crossFadeColor(const Color& target, float duration, bool ignoreTimeScale = false);
};

}  // namespace rf
