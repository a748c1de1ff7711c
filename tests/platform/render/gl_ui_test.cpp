// The 2D layer drawn offscreen: quads, fills, corners, rotation, clipping and text; and the
// frame scaled into the window.
#include "gl_fixture.hpp"

#include <filesystem>

namespace rf {
namespace {

using render::FillMethod;
using render::FillOrigin;
using render::UiQuad;

// Tests here share one pattern: start from a frame with no views, queue items in `ui` in drawing
// order, render with draw() and sample pixels of the returned image. Positions have y growing
// upwards, so a small y is near the bottom.
class GlUiTest : public GlTest {
protected:
  static render::Frame blank() {
    render::Frame f = frame();
    f.views.clear();  // UI only: the letterbox colour fills the rest
    return f;
  }
  // Fields not set here keep their defaults; tests add fill, corners, rotation or a texture to the
  // result.
  static UiQuad box(render::Rect r, Color c) {
    UiQuad q;
    q.rect = r;
    q.color = c;
    return q;
  }
  // Looks at the red channel alone, so tests that use it draw in red or white. Pure green or blue
  // would read as off.
  static bool on(const render::Image& img, int x, int y) { return img.pixel(x, y).r > 0.5f; }
};

TEST_F(GlUiTest, QuadsCoverTheirRectsAndLaterOnesDrawOnTop) {
  render::Frame f = blank();
  f.ui.push_back(box({10, 20, 100, 50}, Color::red()));
  // Overlaps the red quad for x 60..110, so one stretch shows red alone, one the mix and one blue
  // alone.
  f.ui.push_back(box({60, 20, 100, 50}, {0, 0, 1, 0.5f}));
  render::Image img = draw(f);
  // The red quad spans x 10..110 and y 20..70. These two samples sit just inside its edges, and
  // the next two just outside its left and top edges.
  EXPECT_COLOR_NEAR(img.pixel(12, 22), Color::red(), 0.01f);
  EXPECT_COLOR_NEAR(img.pixel(58, 68), Color::red(), 0.01f);
  EXPECT_COLOR_NEAR(img.pixel(9, 22), Color::black(), 0.01f);
  EXPECT_COLOR_NEAR(img.pixel(12, 71), Color::black(), 0.01f);
  // Half-transparent blue over opaque red gives 0.5 of each. Drawn in the other order, the red
  // would hide the blue and this pixel would be plain red.
  EXPECT_COLOR_NEAR(img.pixel(80, 40), (Color{0.5f, 0, 0.5f, 1}), 0.02f);
  // Past x 110 the blue lies on the black background, so half of it remains and there is no red.
  EXPECT_COLOR_NEAR(img.pixel(140, 40), (Color{0, 0, 0.5f, 1}), 0.02f);
}

// One fill setting with pixels that must be lit and pixels that must stay dark. The pixels are
// positions in the whole image, not offsets into the quad.
struct FillCase {
  const char* name;
  FillMethod method;
  FillOrigin origin;
  bool clockwise;
  float amount;
  std::vector<std::pair<int, int>> shown, hidden;  // pixels in a 100 x 100 quad at (100, 40)
};

TEST_F(GlUiTest, FillsShowTheRightPartOfTheQuad) {
  // The quad spans x 100..200 and y 40..140. Half from the left ends at x 150, so 145 is lit and
  // 155 is not; a quarter from the right starts at x 175, between the samples 170 and 180. For the
  // radial cases the centre is (150, 90) and most samples are the middles of the four quarters.
  // Three quarters clockwise from the bottom pass bottom-left, top-left and top-right, leaving
  // (175, 65) dark.
  const FillCase cases[] = {
      {"left half", FillMethod::Horizontal, FillOrigin::Left, true, 0.5f, {{105, 90}, {145, 90}}, {{155, 90}, {195, 90}}},
      {"right quarter", FillMethod::Horizontal, FillOrigin::Right, true, 0.25f, {{180, 50}}, {{170, 50}, {105, 50}}},
      {"bottom third", FillMethod::Vertical, FillOrigin::Bottom, true, 0.33f, {{150, 45}}, {{150, 80}}},
      {"top half", FillMethod::Vertical, FillOrigin::Top, true, 0.5f, {{150, 130}}, {{150, 50}}},
      // Radial from the top, clockwise: a quarter is the top-right square.
      {"radial quarter", FillMethod::Radial360, FillOrigin::Top, true, 0.25f, {{175, 115}}, {{125, 115}, {125, 65}, {175, 65}}},
      {"radial anticlockwise", FillMethod::Radial360, FillOrigin::Top, false, 0.25f, {{125, 115}}, {{175, 115}, {175, 65}}},
      {"radial three quarters from the bottom", FillMethod::Radial360, FillOrigin::Bottom, true, 0.75f,
       {{125, 65}, {125, 115}, {175, 115}}, {{175, 65}}},
      {"radial full", FillMethod::Radial360, FillOrigin::Left, true, 1.0f, {{105, 45}, {195, 135}, {150, 90}}, {}},
      {"empty", FillMethod::Horizontal, FillOrigin::Left, true, 0.0f, {}, {{101, 90}, {150, 90}}},
  };
  for (const FillCase& c : cases) {
    // A fresh frame for each case, so a quad from an earlier case cannot light a pixel that should
    // be dark.
    render::Frame f = blank();
    UiQuad q = box({100, 40, 100, 100}, Color::red());
    q.fill = c.method;
    q.fillOrigin = c.origin;
    q.fillClockwise = c.clockwise;
    q.fillAmount = c.amount;
    f.ui.push_back(q);
    render::Image img = draw(f);
    for (auto [x, y] : c.shown) EXPECT_TRUE(on(img, x, y)) << c.name << " at " << x << "," << y;
    for (auto [x, y] : c.hidden) EXPECT_FALSE(on(img, x, y)) << c.name << " at " << x << "," << y;
  }
}

TEST_F(GlUiTest, RoundedCornersRotationAndPictures) {
  render::Frame f = blank();
  UiQuad rounded = box({10, 10, 80, 80}, Color::red());
  // The corner arc is centred at (30, 30). Pixel (11, 11) is about 27 away, beyond the radius of
  // 20, so it is cut, while (50, 11) lies on the straight part of the edge.
  rounded.cornerRadius = 20;
  f.ui.push_back(rounded);
  UiQuad turned = box({150, 80, 100, 20}, Color::red());  // wide, turned upright about its centre
  // The centre is (200, 90), so the turned quad covers x 190..210 and y 40..140. Pixel (200, 135)
  // is lit only because of the turn, as the unturned quad ends at y 100.
  turned.rotation = 90;
  f.ui.push_back(turned);
  render::Image checker(2, 2);
  checker.setPixel(0, 0, Color::green());
  checker.setPixel(1, 0, Color::blue());
  checker.setPixel(0, 1, Color::blue());
  checker.setPixel(1, 1, Color::green());
  // Defined before draw(), because the quad refers to the picture by this name.
  renderer()->textures().define("test/checker", checker);
  UiQuad pic = box({260, 100, 40, 40}, Color::white());
  pic.texture = "test/checker";
  f.ui.push_back(pic);
  render::Image img = draw(f);

  EXPECT_FALSE(on(img, 11, 11)) << "corner cut";
  EXPECT_TRUE(on(img, 50, 11)) << "edge middle kept";
  EXPECT_TRUE(on(img, 50, 50));
  EXPECT_TRUE(on(img, 200, 135));
  EXPECT_FALSE(on(img, 240, 90)) << "the rotated quad no longer reaches its old ends";
  // Bottom-left texel is green, bottom-right blue (texture (0, 0) is bottom-left).
  EXPECT_GT(img.pixel(262, 102).g, 0.8f);
  // Both samples sit 2 pixels in from the lower corners, far from x 280 where the two texels meet.
  EXPECT_GT(img.pixel(298, 102).b, 0.8f);
}

TEST_F(GlUiTest, ClipsNestAndEndAtTheirPop) {
  render::Frame f = blank();
  f.ui.push_back(render::UiClipPush{{0, 0, 100, 180}});
  f.ui.push_back(render::UiClipPush{{50, 0, 200, 90}});  // intersected: x 50..100, y 0..90
  // Covers every sample below, so a dark pixel is dark because of a clip.
  f.ui.push_back(box({0, 0, 320, 180}, Color::red()));
  f.ui.push_back(render::UiClipPop{});
  f.ui.push_back(render::UiClipPop{});
  f.ui.push_back(render::UiClipPop{});  // one too many: ignored
  f.ui.push_back(box({300, 170, 10, 10}, Color::red()));
  render::Image img = draw(f);
  EXPECT_TRUE(on(img, 75, 45));
  EXPECT_FALSE(on(img, 25, 45));
  EXPECT_FALSE(on(img, 75, 100));
  // Inside the second clip but outside the first. It would be lit if the inner clip replaced the
  // outer one instead of being cut by it.
  EXPECT_FALSE(on(img, 150, 45));
  EXPECT_TRUE(on(img, 305, 175)) << "drawn after the clips ended";
}

TEST_F(GlUiTest, TextDrawsInsideItsBoxAlignedAsAsked) {
  render::Frame f = blank();
  render::UiText t;
  t.text = "JUGAR";
  t.rect = {60, 60, 200, 60};
  t.fontSize = 36;
  t.color = Color::white();
  t.hAlign = render::HAlign::Center;
  t.vAlign = render::VAlign::Middle;
  t.font = render::FontStyle::Bold;
  f.ui.push_back(t);
  render::Image img = draw(f);
  // The bounds start inverted, so the first lit pixel sets all four. If nothing is lit, the
  // assertion on `lit` stops the test before they are used.
  int x0 = kWidth, x1 = -1, y0 = kHeight, y1 = -1, lit = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (img.pixel(x, y).r > 0.5f) {
        ++lit;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  ASSERT_GT(lit, 200);
  EXPECT_GE(x0, 60);
  EXPECT_LE(x1, 260);
  // The box spans x 60..260 and y 60..120, so its middle is (160, 90). The vertical check is
  // looser because capitals need not fill the line height evenly.
  EXPECT_NEAR((x0 + x1) / 2.0f, 160, 3);
  EXPECT_NEAR((y0 + y1) / 2.0f, 90, 5);
  EXPECT_GT(y1 - y0, 20) << "capitals at 36 px stand about 26 px tall";
}

TEST_F(GlUiTest, TheFrameIsScaledIntoTheWindowKeepingItsShape) {
  render::Frame f = blank();
  f.width = kWidth / 2;
  f.height = kHeight / 2;
  // A quarter of the window's width is half of this frame's width, so after doubling the quad
  // should fill the left half of the window.
  f.ui.push_back(box({0, 0, float(kWidth) / 4, float(kHeight) / 2}, Color::red()));  // its left half
  render::Image img = draw(f);
  EXPECT_TRUE(on(img, 5, 5));
  EXPECT_TRUE(on(img, kWidth / 2 - 5, kHeight - 5));
  EXPECT_FALSE(on(img, kWidth / 2 + 5, 5));
  // draw() gives the window's pixels, while readFrame() gives the picture at the frame's own size,
  // before scaling.
  render::Image small = renderer()->readFrame();
  EXPECT_EQ(small.width, kWidth / 2);
  EXPECT_EQ(small.height, kHeight / 2);

  // A square frame in a wide window: bars on both sides in the letterbox colour.
  f.width = f.height = kHeight;
  f.letterbox = Color::blue();
  // The quad fills the whole square frame, so blue can come from the bars alone.
  f.ui = {box({0, 0, float(kHeight), float(kHeight)}, Color::red())};
  img = draw(f);
  EXPECT_COLOR_NEAR(img.pixel(5, kHeight / 2), Color::blue(), 0.01f);
  EXPECT_COLOR_NEAR(img.pixel(kWidth - 5, kHeight / 2), Color::blue(), 0.01f);
  EXPECT_COLOR_NEAR(img.pixel(kWidth / 2, kHeight / 2), Color::red(), 0.01f);
}

TEST_F(GlUiTest, WindowPixelsSaveAsPng) {
  render::Frame f = blank();
  f.ui.push_back(box({0, 0, 160, 90}, Color::green()));
  render::Image img = draw(f);
  const std::string path = (std::filesystem::path(::testing::TempDir()) / "gl_ui_test.png").string();
  // An empty string means success; otherwise the result is the error text.
  ASSERT_EQ(render::writePng(img, path), "");
  render::Image back = render::readPng(path);
  ASSERT_EQ(back.width, kWidth);
  ASSERT_EQ(back.height, kHeight);
  EXPECT_COLOR_NEAR(back.pixel(10, 10), Color::green(), 0.01f);
  EXPECT_COLOR_NEAR(back.pixel(300, 170), Color::black(), 0.01f);
}

}  // namespace
}  // namespace rf
