// Canvas scaling and rectangle layout: where UI objects land on screens of different sizes.
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/screen_size.hpp"
#include "ui_test_world.hpp"

#include <gtest/gtest.h>

namespace rf::test {
namespace {

// Checks where UI rectangles land in screen pixels. The canvas tests work out the scale factor,
// pixels per canvas unit, for several screens and modes; the layout tests then place objects by
// anchor, pivot and size and compare their screen positions. Screen y grows upwards, and a
// rectangle is given by its lower left corner and size. Positions here are read straight after a
// change in many tests, with no frame between, so the layout has to be up to date whenever it is
// asked for.
constexpr float kTol = 1e-3f;

void expectVec(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTol);
  EXPECT_NEAR(actual.y, expected.y, kTol);
}

struct ScaleCase {
  const char* screen;
  float match;
  float scale;
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

// A match of 0 follows the width, 1 the height, and values between blend the logarithms of the two
// ratios. The size check reads the screen width with std::stof, which stops at the "x".
TEST_P(CanvasScale, FollowsWidthHeightOrTheirLogBlend) {
  const ScaleCase c = GetParam();
  UiTestWorld t(c.screen);
  ASSERT_TRUE(t.load(canvas("C", "", 0, ", \"matchWidthOrHeight\": " + std::to_string(c.match))));
  const Canvas& cv = t.get<Canvas>("C");
  EXPECT_NEAR(cv.scaleFactor(), c.scale, 1e-4f);
  // The canvas covers the screen exactly.
  EXPECT_NEAR(cv.size().x * c.scale, std::stof(c.screen), 1e-2f);
}

// For 2400x1080 against 1920x1080 the ratios are 1.25 and 1, so a blend of 0.5 gives sqrt(1.25 *
// 1) = 1.118. For 960x1080 they are 0.5 and 1, which gives sqrt(0.5) = 0.7071.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{"1920x1080", 0.5f, 1.0f},      // the reference screen
                                           ScaleCase{"1280x720", 0.0f, 2.0f / 3},   // same shape, smaller
                                           ScaleCase{"1280x720", 1.0f, 2.0f / 3},
                                           ScaleCase{"2400x1080", 0.0f, 1.25f},     // a wider phone
                                           ScaleCase{"2400x1080", 1.0f, 1.0f},
                                           ScaleCase{"2400x1080", 0.5f, 1.118034f}, // sqrt(1.25)
                                           ScaleCase{"960x1080", 0.5f, 0.7071068f}));

TEST(CanvasScale, ConstantPixelSizeIgnoresTheScreen) {
  UiTestWorld t("1280x720");
  ASSERT_TRUE(t.load(canvas("C", "", 0, ", \"scaleMode\": \"ConstantPixelSize\", \"constantScaleFactor\": 2")));
  EXPECT_FLOAT_EQ(t.get<Canvas>("C").scaleFactor(), 2.0f);
  // Two pixels per unit: 1280 / 2 by 720 / 2.
  expectVec(t.get<Canvas>("C").size(), {640, 360});
}

// One canvas read again after each change: a new screen, a new blend, a new mode or reference
// each give the new factor at once (the canvas keeps its last answer between frames).
TEST(CanvasScale, TheSameCanvasFollowsEachChangeOfScreenOrSettings) {
  UiTestWorld t("1920x1080");
  ASSERT_TRUE(t.load(canvas("C", "", 0, ", \"matchWidthOrHeight\": 0")));
  Canvas& cv = t.get<Canvas>("C");
  EXPECT_NEAR(cv.scaleFactor(), 1.0f, 1e-4f);
  // Followed by a read with no step between, so the kept factor has to notice a changed setting by
  // itself.
  t.world().setSetting("screen", "2400x1080");
  EXPECT_NEAR(cv.scaleFactor(), 1.25f, 1e-4f);
  cv.matchWidthOrHeight = 1;
  EXPECT_NEAR(cv.scaleFactor(), 1.0f, 1e-4f);
  // The match is 1, so the height decides: 1080 / 540 = 2.
  cv.referenceResolution = {1200, 540};
  EXPECT_NEAR(cv.scaleFactor(), 2.0f, 1e-4f);
  cv.scaleMode = CanvasScaleMode::Expand;
  EXPECT_NEAR(cv.scaleFactor(), 2.0f, 1e-4f);
  // Expand takes the smaller ratio: 1200 / 1200 = 1 against 1080 / 540 = 2.
  t.world().setSetting("screen", "1200x1080");
  EXPECT_NEAR(cv.scaleFactor(), 1.0f, 1e-4f);
  cv.scaleMode = CanvasScaleMode::ConstantPixelSize;
  cv.constantScaleFactor = 3;
  EXPECT_NEAR(cv.scaleFactor(), 3.0f, 1e-4f);
  // 1200 / 3 by 1080 / 3.
  expectVec(cv.size(), {400, 360});
}

// Expand keeps the whole reference rectangle on screen: the canvas is never narrower than 1920
// nor lower than 1080 units, whatever the aspect ratio.
TEST(CanvasScale, ExpandFitsTheReferenceOnEveryAspectRatio) {
  const struct {
    const char* screen;
    Vec2 size;
  } casos[] = {{"800x600", {1920, 1440}}, {"1920x1080", {1920, 1080}}, {"2560x1080", {2560, 1080}},
               {"1080x2400", {1920, 4266.667f}}, {"3840x2160", {1920, 1080}}};
  // For 800x600 the ratios are 0.4167 and 0.5556; the smaller one gives 800 / 0.4167 = 1920 by 600
  // / 0.4167 = 1440.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.screen);
    UiTestWorld t(c.screen);
    // The match of 1 must have no effect in this mode. Following the height alone, the 800x600
    // canvas would be 1440 wide, less than the reference.
    ASSERT_TRUE(t.load(canvas("C", "", 0, ", \"scaleMode\": \"Expand\", \"matchWidthOrHeight\": 1")));
    const Vec2 s = t.get<Canvas>("C").size();
    EXPECT_NEAR(s.x, c.size.x, 0.05f);
    EXPECT_NEAR(s.y, c.size.y, 0.05f);
  }
}

// A corner-anchored control keeps its distance to its corner on any screen, in canvas units.
TEST(RectLayout, AnchoredToACornerAdaptsToTheScreen) {
  const std::string control =
      "{\"name\": \"Fire\", \"components\": [{\"type\": \"RectTransform\", \"anchorMin\": [1, 0], \"anchorMax\": [1, 0],"
      " \"anchoredPosition\": [-300, 200], \"sizeDelta\": [200, 100]}]}";
  struct Case {
    const char* screen;
    float match;
    Vec2 pivot;  // pixels
    float scale;
  };
  // On 1280x720 the factor is 2/3, so the pivot lands at 1280 - 300 * 2/3 = 1080 across and 200 *
  // 2/3 = 133.33 up.
  for (const Case c : {Case{"1920x1080", 1, {1620, 200}, 1}, Case{"2400x1080", 1, {2100, 200}, 1},
                       Case{"1280x720", 1, {1080, 133.3333f}, 2.0f / 3}}) {
    SCOPED_TRACE(c.screen);
    UiTestWorld t(c.screen);
    ASSERT_TRUE(t.load(canvas("C", control, 0, ", \"matchWidthOrHeight\": " + std::to_string(c.match))));
    const RectTransform& rt = t.get<RectTransform>("C/Fire");
    expectVec(rt.screenPosition(), c.pivot);
    const Rect r = rt.screenRect();
    EXPECT_NEAR(r.width, 200 * c.scale, kTol);
    EXPECT_NEAR(r.height, 100 * c.scale, kTol);
    // The pivot is left at its default, the middle, so the centre of the rectangle is the pivot
    // itself.
    expectVec(r.center(), c.pivot);
  }
}

TEST(RectLayout, StretchedAnchorsSpanTheParentLessTheSizeDelta) {
  UiTestWorld t("1920x1080");
  ASSERT_TRUE(t.load(canvas(
      "C",
      "{\"name\": \"Panel\", \"components\": [{\"type\": \"RectTransform\", \"anchorMin\": [0, 0], \"anchorMax\": [1, 1],"
      " \"sizeDelta\": [-100, -40]}], \"children\": ["
      " {\"name\": \"Bar\", \"components\": [{\"type\": \"RectTransform\", \"anchorMin\": [0, 1], \"anchorMax\": [1, 1],"
      "  \"pivot\": [0.5, 1], \"sizeDelta\": [0, 50]}]}]}")));
  // The negative size delta is taken off the parent's size: 1920 - 100 = 1820 and 1080 - 40 =
  // 1040, centred at a margin of 50 and 20. The bar hangs from the panel's top at 20 + 1040 =
  // 1060, so its lower edge is at 1010.
  EXPECT_EQ(t.get<RectTransform>("C/Panel").screenRect(), (Rect{50, 20, 1820, 1040}));
  // A bar along the panel's top edge, as wide as the panel.
  EXPECT_EQ(t.get<RectTransform>("C/Panel/Bar").screenRect(), (Rect{50, 1010, 1820, 50}));
}

TEST(RectLayout, PivotDecidesWhichPointTheAnchoredPositionPlaces) {
  UiTestWorld t("1920x1080");
  ASSERT_TRUE(t.load(canvas("C", "{\"name\": \"A\", \"components\": [{\"type\": \"RectTransform\", "
                                 "\"anchorMin\": [0, 0], \"anchorMax\": [0, 0], \"pivot\": [0, 0], "
                                 "\"anchoredPosition\": [10, 20], \"sizeDelta\": [100, 50]}]}")));
  RectTransform& a = t.get<RectTransform>("C/A");
  EXPECT_EQ(a.screenRect(), (Rect{10, 20, 100, 50}));
  // The anchored position stays at (10, 20) and now places the upper right corner, so the
  // rectangle moves to 10 - 100 = -90 and 20 - 50 = -30.
  a.setPivot({1, 1});
  EXPECT_EQ(a.screenRect(), (Rect{-90, -30, 100, 50}));
}

// Game code may move a UI object through its Transform in screen pixels (a control following a
// finger); the anchored position follows, and survives a change of screen.
TEST(RectLayout, DirectTransformMovesAreScreenPixelsAndStick) {
  UiTestWorld t("1280x720");
  ASSERT_TRUE(t.load(canvas("C", "{\"name\": \"A\", \"components\": [{\"type\": \"RectTransform\"}]}", 0,
                            ", \"matchWidthOrHeight\": 1")));
  RectTransform& a = t.get<RectTransform>("C/A");
  a.transform().setPosition({400, 300, 0});
  expectVec(a.screenPosition(), {400, 300});
  // (400 - 640, 300 - 360) pixels at 2/3 pixel per unit.
  expectVec(a.anchoredPosition(), {-360, -90});
  // A frame's layout must not put the object back where it was before the direct move.
  t.step();
  expectVec(a.screenPosition(), {400, 300});

  t.world().setSetting("screen", "1920x1080");
  t.step();
  expectVec(a.anchoredPosition(), {-360, -90});
  // The factor is now 1 and the centre (960, 540): 960 - 360 = 600 and 540 - 90 = 450.
  expectVec(a.screenPosition(), {600, 450});
}

TEST(RectLayout, ScreenPositionSetterAndLocalPoints) {
  UiTestWorld t("1920x1080");
  ASSERT_TRUE(t.load(canvas("C", "{\"name\": \"P\", \"scale\": [2, 2, 1], \"components\": [{\"type\": \"RectTransform\", "
                                 "\"sizeDelta\": [100, 100]}], \"children\": [{\"name\": \"Q\", \"components\": "
                                 "[{\"type\": \"RectTransform\", \"sizeDelta\": [10, 10]}]}]}")));
  RectTransform& q = t.get<RectTransform>("C/P/Q");
  // This is (40, 60) pixels from the parent's centre; the parent's scale of 2 halves it to (20,
  // 30) units.
  q.setScreenPosition({1000, 600});
  expectVec(q.screenPosition(), {1000, 600});
  expectVec(q.anchoredPosition(), {20, 30});  // in the scaled parent's units
  const RectTransform& p = t.get<RectTransform>("C/P");
  // Local points are also measured from the pivot and divided by the scale: (1060 - 960) / 2 = 50
  // and (560 - 540) / 2 = 10.
  expectVec(p.screenToLocalPoint({1060, 560}), {50, 10});
  // Scaled, the rectangle reaches 100 pixels each way from the centre, up to x = 1060 and y = 640.
  EXPECT_TRUE(p.containsScreenPoint({1059, 639}));
  EXPECT_FALSE(p.containsScreenPoint({1061, 540}));
}

TEST(RectLayout, ResizingAParentMovesChildrenAnchoredToIt) {
  UiTestWorld t("1920x1080");
  ASSERT_TRUE(t.load(canvas(
      "C", "{\"name\": \"P\", \"components\": [{\"type\": \"RectTransform\", \"sizeDelta\": [200, 200]}], \"children\": ["
           "{\"name\": \"Corner\", \"components\": [{\"type\": \"RectTransform\", \"anchorMin\": [1, 1], \"anchorMax\": [1, 1],"
           " \"sizeDelta\": [10, 10]}]}]}")));
  const RectTransform& corner = t.get<RectTransform>("C/P/Corner");
  // The parent's upper right corner: 960 + 100 and 540 + 100. After the resize below it is 960 +
  // 200 and 540 + 50.
  expectVec(corner.screenPosition(), {1060, 640});
  t.get<RectTransform>("C/P").setSizeDelta({400, 100});
  expectVec(corner.screenPosition(), {1160, 590});  // at once, not a frame later
}

TEST(RectLayout, AMovedObjectKeepsItsPlaceOnScreenAndStretchesToItsNewParent) {
  UiTestWorld t("1920x1080");
  ASSERT_TRUE(t.load(canvas(
      "C", "{\"name\": \"Small\", \"components\": [{\"type\": \"RectTransform\", \"anchoredPosition\": [500, 0], "
           "\"sizeDelta\": [100, 100]}]}, {\"name\": \"Row\", \"components\": [{\"type\": \"RectTransform\", "
           "\"anchorMin\": [0, 0.5], \"anchorMax\": [1, 0.5], \"sizeDelta\": [-20, 30]}]}")));
  RectTransform& row = t.get<RectTransform>("C/Row");
  const Vec2 before = row.screenPosition();
  // Changing the parent keeps the screen position and the size delta, so the anchored position and
  // the width have to be worked out again.
  row.transform().setParent(&t.at("C/Small").transform());
  expectVec(row.screenPosition(), before);
  // Stretched across its new, 100 wide parent, less 20.
  EXPECT_NEAR(row.screenRect().width, 80, kTol);
  // Row stays at x = 960 while its new parent is centred at 1460, hence -500.
  expectVec(row.anchoredPosition(), {-500, 0});
}

TEST(RectLayout, ObjectsUnderAnInactiveCanvasAreLaidOutAtLoad) {
  UiTestWorld t("1280x720");
  ASSERT_TRUE(t.load("{\"name\": \"C\", \"active\": false, \"components\": [{\"type\": \"Canvas\", \"matchWidthOrHeight\": 1}],"
                     " \"children\": [{\"name\": \"A\", \"components\": [{\"type\": \"RectTransform\", "
                     "\"anchoredPosition\": [300, 0]}]}]}"));
  // Read from the plain Transform and without a single step, so loading alone must have written
  // the position. The factor is 2/3, so 300 units become 200 pixels.
  const Vec3 p = t.at("C/A").transform().position();
  EXPECT_NEAR(p.x, 640 + 200, kTol);
  EXPECT_NEAR(p.y, 360, kTol);
}

TEST(ScreenSize, SettingIsParsedAndBadValuesFallBack) {
  // One bad half rejects the whole text: "1280x" falls back to 1920x1080 and does not keep its
  // 1280. Zero, negative and very large sizes are refused too, as is anything after the second
  // number.
  for (auto [text, w, h] : {std::tuple{"1280x720", 1280, 720}, {"", 1920, 1080}, {"x720", 1920, 1080},
                            {"1280x", 1920, 1080}, {"-5x10", 1920, 1080}, {"0x10", 1920, 1080},
                            {"99999x10", 1920, 1080}, {"12x10junk", 1920, 1080}}) {
    UiTestWorld t(text);
    const ScreenSize s = screenSize(t.world());
    EXPECT_EQ(s.width, w) << text;
    EXPECT_EQ(s.height, h) << text;
  }
}

}  // namespace
}  // namespace rf::test
