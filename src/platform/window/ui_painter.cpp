// Images and texts of the UI model to 2D draw commands.
#include "platform/window/ui_painter.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_service.hpp"

#include <cmath>

namespace rf {

namespace {

render::FillMethod fillOf(FillMethod m) {
  switch (m) {
    case FillMethod::Horizontal: return render::FillMethod::Horizontal;
    case FillMethod::Vertical: return render::FillMethod::Vertical;
    case FillMethod::Radial360: return render::FillMethod::Radial360;
  }
  return render::FillMethod::None;
}

// The UI's origin numbers per method, as the renderer names them.
render::FillOrigin originOf(FillMethod m, int origin) {
  using O = render::FillOrigin;
  switch (m) {
    case FillMethod::Horizontal: return origin == 1 ? O::Right : O::Left;
    case FillMethod::Vertical: return origin == 1 ? O::Top : O::Bottom;
    case FillMethod::Radial360: {
      static constexpr O radial[4] = {O::Bottom, O::Right, O::Top, O::Left};
      return radial[origin >= 0 && origin < 4 ? origin : 0];
    }
  }
  return O::Left;
}

void paintImage(const Image& image, const RectTransform& rt, float alpha, std::vector<render::UiCommand>& out) {
  // Corners: bottom-left, top-left, top-right, bottom-right; the rectangle may be turned.
  const auto c = rt.screenCorners();
  const Vec2 across = c[3] - c[0], up = c[1] - c[0];
  render::UiQuad q;
  const float w = glm::length(across), h = glm::length(up);
  const Vec2 centre = (c[0] + c[2]) * 0.5f;
  q.rect = {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
  q.rotation = std::atan2(across.y, across.x) * math::kRad2Deg;
  q.color = image.color;
  q.color.a *= alpha;
  q.texture = image.sprite;
  if (image.type == ImageType::Filled) {
    q.fill = fillOf(image.fillMethod);
    q.fillOrigin = originOf(image.fillMethod, image.fillOrigin);
    q.fillClockwise = image.fillClockwise;
    q.fillAmount = image.fillAmount();
  }
  out.push_back(std::move(q));
}

void paintText(const Text& text, const RectTransform& rt, float alpha, std::vector<render::UiCommand>& out) {
  if (text.text.empty()) return;
  render::UiText t;
  const Rect r = rt.screenRect();
  t.rect = {r.x, r.y, r.width, r.height};
  t.text = text.text;
  // Canvas units to pixels: the scale the canvas (and any parent) puts on the text.
  t.fontSize = float(text.fontSize) * std::abs(text.transform().lossyScale().y);
  t.color = text.color;
  t.color.a *= alpha;
  const int a = static_cast<int>(text.alignment);
  static constexpr render::HAlign h[3] = {render::HAlign::Left, render::HAlign::Center, render::HAlign::Right};
  static constexpr render::VAlign v[3] = {render::VAlign::Top, render::VAlign::Middle, render::VAlign::Bottom};
  t.hAlign = h[a % 3];
  t.vAlign = v[(a / 3) % 3];
  t.wrap = true;
  t.font = render::FontStyle::Bold;
  // Light text gets a soft shadow so that it reads over a bright sky or a pale wall too.
  const float luminance = 0.2126f * t.color.r + 0.7152f * t.color.g + 0.0722f * t.color.b;
  if (luminance > 0.6f) t.shadow = {0, 0, 0, 0.45f * t.color.a};
  out.push_back(std::move(t));
}

}  // namespace

void paintUi(World& world, std::vector<render::UiCommand>& out) {
  world.service<UiService>().forEachVisibleGraphic([&](Graphic& g, float alpha) {
    const RectTransform* rt = g.getComponent<RectTransform>();
    if (!rt) return;
    if (const auto* image = dynamic_cast<const Image*>(&g)) paintImage(*image, *rt, alpha, out);
    else if (const auto* text = dynamic_cast<const Text*>(&g)) paintText(*text, *rt, alpha, out);
  });
}

}  // namespace rf
