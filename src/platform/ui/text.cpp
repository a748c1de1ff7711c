// Text: fields and alignment names.
#include "platform/ui/text.hpp"

namespace rf {

// Lists the alignment names, in the order TextAlignment declares them, and registers a text's own
// fields after those of Graphic; a new enumerator needs its name at the same place.
std::span<const char* const> enumNames(TextAlignment) {
  static const char* const names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                      "MiddleLeft", "MiddleCenter", "MiddleRight",
                                      "LowerLeft",  "LowerCenter",  "LowerRight"};
  return names;
}

void Text::describe(TypeBuilder<Text>& b) {
  b.inherit<Graphic>()
      .field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment);
}

}  // namespace rf
