// A line or block of text on the UI. Texts are not raycast targets unless asked: a label never
// takes a touch meant for the button under it.
#pragma once

#include "platform/ui/graphic.hpp"

#include <span>
#include <string>

namespace rf {

enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};
std::span<const char* const> enumNames(TextAlignment);

class Text : public Graphic {
public:
  static constexpr const char* kTypeName = "Text";
  static void describe(TypeBuilder<Text>& b);

  Text() { raycastTarget = false; }

  std::string text;
  int fontSize = 14;  // canvas units
  TextAlignment alignment = TextAlignment::MiddleCenter;
};

}  // namespace rf
