// Text layout: alignment in a box, line breaks, wrapping, and UTF-8 decoding.
#include "platform/window/font.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace rf {
namespace {

// Lays text out with a real font file and checks the resulting quads, line counts and widths, then
// the UTF-8 decoder by itself. The layout tests share one box and vary the alignment, the wrapping
// or the text. Glyph shapes are not known exactly, so most positions are compared with a few
// pixels of slack. The font has to be installed at this path, or each FontTest fails in SetUp
// before its body runs.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Starts inside out, so the first quad sets all four sides. A layout without quads leaves it that
// way, with x0 greater than x1.
struct Bounds {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Bounds bounds(const TextLayout& l) {
  Bounds b;
  for (const GlyphQuad& q : l.quads) {
    b.x0 = std::min(b.x0, q.x0);
    b.y0 = std::min(b.y0, q.y0);
    b.x1 = std::max(b.x1, q.x1);
    b.y1 = std::max(b.y1, q.y1);
  }
  return b;
}

class FontTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    font = Font::load(kFont, error);
    ASSERT_TRUE(font) << error;
  }
  render::UiText text(std::string s, render::HAlign h, render::VAlign v) {
    render::UiText t;
    t.text = std::move(s);
    // Spans x 100 to 500 and y 50 to 170 with y growing upwards, so the centre is (300, 110) and
    // the top edge is 170.
    t.rect = {100, 50, 400, 120};
    t.fontSize = 32;
    t.hAlign = h;
    t.vAlign = v;
    return t;
  }
  std::unique_ptr<Font> font;
};

TEST_F(FontTest, AlignsInsideItsBox) {
  using H = render::HAlign;
  using V = render::VAlign;
  Bounds left = bounds(font->layout(text("Refriega", H::Left, V::Top)));
  Bounds centre = bounds(font->layout(text("Refriega", H::Center, V::Middle)));
  Bounds right = bounds(font->layout(text("Refriega", H::Right, V::Bottom)));
  EXPECT_NEAR(left.x0, 100, 4);
  EXPECT_NEAR(left.y1, 170, 10);  // caps reach close to the top of the box
  EXPECT_NEAR((centre.x0 + centre.x1) / 2, 300, 3);
  EXPECT_NEAR((centre.y0 + centre.y1) / 2, 110, 6);
  EXPECT_NEAR(right.x1, 500, 4);
  EXPECT_GE(right.y0, 50 - 1);
  EXPECT_LT(right.y0, 60);
}

TEST_F(FontTest, BreaksLinesAtNewlinesAndWrapsLongText) {
  TextLayout two = font->layout(text("uno\ndos", render::HAlign::Left, render::VAlign::Top));
  EXPECT_EQ(two.lines, 2);
  render::UiText t = text("la partida empieza cuando todos esten listos", render::HAlign::Left,
                          render::VAlign::Top);
  t.rect.width = 200;
  TextLayout unwrapped = font->layout(t);
  EXPECT_EQ(unwrapped.lines, 1);
  t.wrap = true;
  TextLayout wrapped = font->layout(t);
  EXPECT_GE(wrapped.lines, 3);
  EXPECT_LE(wrapped.width, 200);
  Bounds b = bounds(wrapped);
  // The box is now 200 wide and ends at x = 300; the two pixels leave room for glyph edges.
  EXPECT_GE(b.x0, 100 - 2);
  EXPECT_LE(b.x1, 300 + 2);
  // A word longer than the box is cut rather than overflowing or looping.
  t.text = std::string(60, 'W');
  TextLayout cut = font->layout(t);
  EXPECT_GT(cut.lines, 1);
  EXPECT_LE(cut.width, 200);
}

TEST_F(FontTest, MeasuresByFontSizeAndDrawsUnknownCharactersAsQuestionMarks) {
  EXPECT_NEAR(font->measure("Refriega", 48), 1.5f * font->measure("Refriega", 32), 3);
  EXPECT_FLOAT_EQ(font->measure("", 32), 0);
  EXPECT_FLOAT_EQ(font->measure("\xe4\xb8\xad", 32), font->measure("?", 32));  // a CJK ideograph
  EXPECT_GT(font->measure("ñ¿¡áé", 32), 0);
  // The space moves the next glyph along but gives no quad, so three characters leave two.
  EXPECT_EQ(font->layout(text("a b", render::HAlign::Left, render::VAlign::Top)).quads.size(), 2u);
}

TEST_F(FontTest, AtlasesAreMadeOncePerSize) {
  const FontAtlas& a = font->atlas(24);
  // 24.3 has to share the atlas of 24. `a` is read again after larger sizes are asked for, so
  // references to atlases must survive the making of new ones.
  const FontAtlas& b = font->atlas(24.3f);
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.pixelSize, 24);
  const FontAtlas& big = font->atlas(150);
  EXPECT_NE(big.id, a.id);
  EXPECT_GE(big.width, 1024);
  // A wild size is clamped, not honoured with a huge atlas.
  EXPECT_LE(font->atlas(1e9f).pixelSize, 200);
}

TEST(FontLoad, MissingOrBogusFilesAreErrors) {
  std::string error;
  EXPECT_FALSE(Font::load("/nonexistent/font.ttf", error));
  EXPECT_NE(error, "");
  // Cleared so that the first failure's message cannot satisfy the second check.
  error.clear();
  EXPECT_FALSE(Font::load("/etc/hostname", error));
  EXPECT_NE(error, "");
}

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::vector<char32_t> expected;
};

TEST(Utf8, DecodesValidTextAndReplacesEachBadByte) {
  // Replacement goes by byte, not by sequence: ED A0 80 would spell the surrogate D800 and gives
  // three U+FFFD. C0 AF is '/' spelt in two bytes where one is enough. The literal "\x80" "a" is
  // split because the escape would otherwise take the a as another hex digit.
  const Utf8Case cases[] = {
      {"ascii", "ab", {U'a', U'b'}},
      {"two-byte", "\xc3\xb1", {U'ñ'}},
      {"three-byte", "\xe2\x82\xac", {0x20AC}},
      {"four-byte", "\xf0\x9f\x98\x80", {0x1F600}},
      {"lone continuation", "\x80" "a", {0xFFFD, U'a'}},
      {"truncated", "a\xe2\x82", {U'a', 0xFFFD, 0xFFFD}},
      {"overlong", "\xc0\xaf", {0xFFFD, 0xFFFD}},
      {"surrogate", "\xed\xa0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"invalid lead", "\xff", {0xFFFD}},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.expected) << c.name;
}

}  // namespace
}  // namespace rf
