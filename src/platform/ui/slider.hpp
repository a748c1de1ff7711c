// A horizontal slider: a value between minValue and maxValue (whole numbers only, if asked),
// set by dragging across it. The fill rectangle spans the part up to the value and the handle
// sits at it.
#pragma once

#include "platform/ui/pointer_events.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/selectable.hpp"
#include "platform/ui/ui_action.hpp"

namespace rf {

class Slider : public Selectable, public PointerDownHandler, public DragHandler {
public:
  static constexpr const char* kTypeName = "Slider";
  static void describe(TypeBuilder<Slider>& b);

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  UiAction<float> onValueChanged;  // with the new value, on every change

  float value() const { return value_; }
  void setValue(float v) { set(v, true); }  // clamped (and rounded); tells listeners of a change
  void setValueWithoutNotify(float v) { set(v, false); }
  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void setMinValue(float v);
  void setMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void setWholeNumbers(bool w);
  float normalizedValue() const;
  void setNormalizedValue(float n);

  void onPointerDown(const PointerEvent& e) override { fromPointer(e.position); }
  void onDrag(const PointerEvent& e) override { fromPointer(e.position); }

  void Awake() override;

private:
  void set(float v, bool notify);
  float constrain(float v) const;
  void showValue();
  void fromPointer(Vec2 screen);

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

}  // namespace rf
