// Image: fields and the names of its fill settings.
#include "platform/ui/image.hpp"

namespace rf {

std::span<const char* const> enumNames(ImageType) {
  static const char* const names[] = {"Simple", "Filled"};
  return names;
}

std::span<const char* const> enumNames(FillMethod) {
  static const char* const names[] = {"Horizontal", "Vertical", "Radial360"};
  return names;
}

void Image::describe(TypeBuilder<Image>& b) {
  b.inherit<Graphic>()
      .field("sprite", &Image::sprite)
      .field("imageType", &Image::type)  // "type" in data names the component class
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillClockwise", &Image::fillClockwise)
      .field("fillAmount", &Image::fillAmount_);
}

}  // namespace rf
