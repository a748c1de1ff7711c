// A TrueType face rasterised into glyph atlases, one per pixel size, and text laid out with it:
// line breaks, word wrap and alignment in a box. CPU only; the UI pass uploads the atlases.
#pragma once

#include "platform/render/frame.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

// One glyph on screen: a rectangle in pixels (y up) and where it sits in its atlas (t0 is the
// glyph's top row; the atlas is stored top row first).
struct GlyphQuad {
  float x0, y0, x1, y1;
  float s0, t0, s1, t1;
};

struct FontAtlas {
  std::uint64_t id = 0;       // unique for the life of the process's fonts, to key GPU copies
  int pixelSize = 0;
  int width = 0, height = 0;
  std::vector<std::uint8_t> coverage;  // width * height, top row first
  float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
};

struct TextLayout {
  const FontAtlas* atlas = nullptr;
  std::vector<GlyphQuad> quads;
  float width = 0;   // widest line, pixels
  float height = 0;  // from the first line's top to the last line's bottom
  int lines = 0;
};

class Font {
public:
  // Null with `error` set when the file is missing or not a font.
  static std::unique_ptr<Font> load(const std::string& path, std::string& error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Lays out text.text in text.rect with its size, alignment and wrapping (colour ignored).
  TextLayout layout(const render::UiText& text);
  // Width of one line of text in pixels (line breaks not considered).
  float measure(std::string_view text, float fontSize);
  // The atlas for a size, made on first use; sizes are rounded to whole pixels.
  const FontAtlas& atlas(float fontSize);

private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Decodes UTF-8; a malformed byte reads as U+FFFD and decoding goes on with the next byte.
std::vector<char32_t> decodeUtf8(std::string_view text);

}  // namespace rf
