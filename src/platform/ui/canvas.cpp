// Canvas: the screen scaler and the placement of a root canvas over the screen.
#include "platform/ui/canvas.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/screen_size.hpp"
#include "platform/ui/ui_service.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

std::span<const char* const> enumNames(CanvasScaleMode) {
  static const char* const names[] = {"ConstantPixelSize", "ScaleWithScreenSize", "Expand"};
  return names;
}

void Canvas::describe(TypeBuilder<Canvas>& b) {
  b.field("sortingOrder", &Canvas::sortingOrder)
      .field("scaleMode", &Canvas::scaleMode)
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .field("constantScaleFactor", &Canvas::constantScaleFactor);
}

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().getComponent<Canvas>()) return false;
  return true;
}

const Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (const Canvas* c = t->gameObject().getComponent<Canvas>()) root = c;
  return root;
}

float Canvas::scaleFactor(ScreenSize s) const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  Factor& f = factor_;
  if (f.screen == s && f.mode == scaleMode && f.reference == referenceResolution && f.match == matchWidthOrHeight)
    return f.value;
  // Blend in log space, so a screen twice as wide and half as high comes out at 1 when matching
  // halfway, rather than favouring the larger ratio.
  const float byWidth = std::log2(static_cast<float>(s.width) / referenceResolution.x);
  const float byHeight = std::log2(static_cast<float>(s.height) / referenceResolution.y);
  // The canvas grows on the longer side only: a layout authored for the reference fits from 4:3
  // to 21:9 without moving anything.
  const float m = math::clamp01(matchWidthOrHeight);
  const float k = scaleMode == CanvasScaleMode::Expand ? std::exp2(std::min(byWidth, byHeight))
                                                       : std::exp2(byWidth + (byHeight - byWidth) * m);
  f = {s, scaleMode, referenceResolution, matchWidthOrHeight, k};
  return k;
}

Vec2 Canvas::size(ScreenSize s) const {
  const float k = scaleFactor(s);
  return {static_cast<float>(s.width) / k, static_cast<float>(s.height) / k};
}

void Canvas::place(ScreenSize s) const {
  if (!isRootCanvas()) return;
  Transform& t = transform();
  const Vec3 centre{s.width * 0.5f, s.height * 0.5f, 0};
  if (math::distance(t.position(), centre) > 1e-4f) t.setPosition(centre);
  if (math::angle(t.rotation(), math::identity()) > 1e-3f) t.setRotation(math::identity());
  const float k = scaleFactor(s);
  Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3{1, 1, 1};
  for (int i = 0; i < 3; ++i)
    if (std::abs(parentScale[i]) < 1e-6f) parentScale[i] = 1;
  const Vec3 local = Vec3{k, k, k} / parentScale;
  if (math::distance(t.localScale(), local) > 1e-6f) t.setLocalScale(local);
}

void Canvas::Awake() {
  place();
  world().service<UiService>().addCanvas(*this);
}

}  // namespace rf
