// Graphic: fields and colour fades.
#include "platform/ui/graphic.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/ui_service.hpp"

namespace rf {

// Exposes the colour and touch flag to data, and hands each fade to the world's UiService together
// with the graphic it applies to.
void Graphic::describe(TypeBuilder<Graphic>& b) {
  b.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

void Graphic::crossFadeColor(const Color& target, float duration, bool ignoreTimeScale) {
  world().service<UiService>().crossFade(*this, target, duration, ignoreTimeScale);
}

}  // namespace rf
