// Slider: clamping, whole numbers, visuals and dragging.
#include "platform/ui/slider.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

// Holds a number between two bounds and shows it through the anchors of the fill and the handle.
// Changing a bound or the rounding passes the current value through set again, which constrains
// it, redraws and notifies if it moved. A pointer position becomes a fraction of the rectangle's
// width and then a value.
void Slider::describe(TypeBuilder<Slider>& b) {
  b.inherit<Selectable>()
      .field("minValue", &Slider::minValue_)
      .field("maxValue", &Slider::maxValue_)
      .field("wholeNumbers", &Slider::wholeNumbers_)
      .field("value", &Slider::value_)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("onValueChanged", &Slider::onValueChanged);
  uiMethod(b, "setValue", &Slider::setValue);
}

float Slider::constrain(float v) const {
  if (!std::isfinite(v)) v = minValue_;
  // The bounds may be given in reverse, while std::clamp requires the lower one first.
  v = std::clamp(v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::set(float v, bool notify) {
  v = constrain(v);
  if (v == value_) {
    // Redrawn even when the value stays, because a bound may have moved: 5 sits at 0.5 in 0..10
    // but at 0.25 in 0..20.
    showValue();
    return;
  }
  value_ = v;
  showValue();
  if (notify) onValueChanged.invoke(*this, v);
}

void Slider::setMinValue(float v) {
  minValue_ = v;
  set(value_, true);
}

void Slider::setMaxValue(float v) {
  maxValue_ = v;
  set(value_, true);
}

void Slider::setWholeNumbers(bool w) {
  wholeNumbers_ = w;
  set(value_, true);
}

float Slider::normalizedValue() const {
  if (maxValue_ == minValue_) return 0;
  return math::inverseLerp(minValue_, maxValue_, value_);
}

void Slider::setNormalizedValue(float n) { setValue(math::lerp(minValue_, maxValue_, n)); }

void Slider::showValue() {
  const float n = normalizedValue();
  if (RectTransform* fill = fillRect.get()) fill->setAnchors({0, 0}, {n, 1});
  if (RectTransform* handle = handleRect.get()) handle->setAnchors({n, 0}, {n, 1});
}

void Slider::fromPointer(Vec2 screen) {
  if (!isInteractable()) return;
  const RectTransform* rt = getComponent<RectTransform>();
  if (!rt) return;
  const Rect r = rt->rect();
  if (r.width <= 0) return;
  // With a rectangle from -100 and 200 wide, a local x of 50 gives 150 / 200 = 0.75.
  setNormalizedValue((rt->screenToLocalPoint(screen).x - r.x) / r.width);
}

void Slider::Awake() {
  // Assigned directly rather than through set, so starting up tells no listeners.
  value_ = constrain(value_);
  showValue();
}

}  // namespace rf
