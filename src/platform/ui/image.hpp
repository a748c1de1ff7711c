// A picture on the UI: a sprite by name (drawn by the renderer; none draws a plain rectangle
// of the colour), optionally filled only in part, as gauges are (a radial fill for round
// meters, a horizontal or vertical one for bars).
#pragma once

#include "platform/ui/graphic.hpp"

#include <span>
#include <string>

namespace rf {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
std::span<const char* const> enumNames(ImageType);
std::span<const char* const> enumNames(FillMethod);

class Image : public Graphic {
public:
  static constexpr const char* kTypeName = "Image";
  static void describe(TypeBuilder<Image>& b);

  std::string sprite;  // a sprite name; empty for none
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;        // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial: 0 bottom, 1 right, 2 top, 3 left
  bool fillClockwise = true; // radial fills only

  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float f) { fillAmount_ = math::clamp01(f); }

private:
  float fillAmount_ = 1;  // 0..1, the part shown of a filled image
};

}  // namespace rf
