/*
 * Pairs the graphics under its object with the colours they had on waking, so that a tint can be
 * faded in and later undone for each one. Both lists are filled in the same loop and share an
 * index, and a graphic that no longer exists is skipped by both fades.
 */
#include "ui/CrosshairStyle.hpp"

#include "platform/ui/graphic.hpp"

namespace rf {

void CrosshairStyle::describe(TypeBuilder<CrosshairStyle>& b) {
  b.field("isStatic", &CrosshairStyle::isStatic)
      .field("NormalScaleAmount", &CrosshairStyle::NormalScaleAmount)
      .field("OnFireScaleAmount", &CrosshairStyle::OnFireScaleAmount)
      .field("OnAimScaleAmount", &CrosshairStyle::OnAimScaleAmount);
}

void CrosshairStyle::Awake() {
  // Emptied first, so waking again cannot list a graphic twice or shift the colours against the
  // graphics.
  graphics.clear();
  defaultColors.clear();
  for (Graphic* g : gameObject().getComponentsInChildren<Graphic>(true)) {
    graphics.emplace_back(g);
    defaultColors.push_back(g->color);
  }
}

void CrosshairStyle::FadeTo(const Color& color, float duration) {
  for (const Ref<Graphic>& g : graphics)
    if (Graphic* graphic = g.get()) graphic->crossFadeColor(color, duration, true);
}

void CrosshairStyle::FadeToDefault(float duration) {
  for (std::size_t i = 0; i < graphics.size(); ++i)
    if (Graphic* graphic = graphics[i].get()) graphic->crossFadeColor(defaultColors[i], duration, true);
}

}  // namespace rf
