// What takes a touch: sorting order, hierarchy order, and everything that takes an object out
// of the running (inactive, disabled, see-through or transparent groups), as a player expects.
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_service.hpp"
#include "ui_test_world.hpp"

#include <gtest/gtest.h>

namespace rf::test {
namespace {

// Counts each button's clicks under `root` by object name.
class ClickLog {
public:
  // Call it after loading, since the paths must lead to existing buttons. A click is logged under
  // the object's own name, so "C/Top" appears as "Top".
  void watch(UiTestWorld& t, const std::vector<std::string>& paths) {
    for (const auto& p : paths) {
      Button& b = t.get<Button>(p);
      const std::string name = b.name();
      // The name is captured by value because the local ends with this pass. The listener also
      // holds this, so the log has to stay in place while the buttons can be clicked.
      b.onClick.addListener([this, name] { clicks.push_back(name); });
    }
  }
  std::vector<std::string> clicks;
};

// Press and release fall in separate frames, so the UI handles the press before it sees the finger
// lift.
void tap(UiTestWorld& t, int finger, Vec2 at) {
  t.input().touchBegan(finger, at);
  t.step();
  t.input().touchEnded(finger, at);
  t.step();
}

// Two buttons overlap at the screen centre; "Top" is later in the hierarchy, so on top.
std::string twoButtons(const std::string& topExtra = "", const std::string& topChildren = "") {
  // On the 1920 wide test screen, Bottom spans x 860 to 1060 and Top 910 to 1110. topExtra is
  // pasted straight after Top's Button component, so it has to begin with a comma.
  return canvas("C", uiObject("Bottom", 0, 0, 200, 200, "{\"type\": \"Button\"}") + "," +
                         uiObject("Top", 50, 0, 200, 200, "{\"type\": \"Button\"}" + topExtra, topChildren));
}

// x = 1000 lies inside both spans, 860 to 1060 and 910 to 1110.
const Vec2 kOverlap{1000, 540};

TEST(HitTest, LaterInTheHierarchyIsOnTop) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(twoButtons()));
  ClickLog log;
  log.watch(t, {"C/Bottom", "C/Top"});
  EXPECT_EQ(t.world().service<UiService>().raycast(kOverlap), &t.at("C/Top"));
  tap(t, 1, kOverlap);
  tap(t, 1, {880, 540});  // only the bottom button there
  EXPECT_EQ(log.clicks, (std::vector<std::string>{"Top", "Bottom"}));
  // The full list runs from the topmost object down, so its first entry matches what raycast
  // returns.
  const auto all = t.world().service<UiService>().raycastAll(kOverlap);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], &t.at("C/Top"));
}

TEST(HitTest, HigherSortingOrderWinsOverRootOrder) {
  UiTestWorld t;
  // "High" comes first among the roots but sorts above; "Later" ties with "Low" and is a later root.
  ASSERT_TRUE(t.load(canvas("High", uiObject("H", 0, 0, 100, 100, "{\"type\": \"Button\"}"), 5) + "," +
                     canvas("Low", uiObject("L", 0, 0, 100, 100, "{\"type\": \"Button\"}"), 0) + "," +
                     canvas("Later", uiObject("T", 0, 0, 100, 100, "{\"type\": \"Button\"}"), 0)));
  UiService& ui = t.world().service<UiService>();
  EXPECT_EQ(ui.raycast({960, 540}), &t.at("High/H"));
  // Now "Low" and "Later" tie at 0 and the later root wins. The raycast reads the new order at
  // once, with no frame in between.
  t.get<Canvas>("High").sortingOrder = -1;
  EXPECT_EQ(ui.raycast({960, 540}), &t.at("Later/T"));
  // Disabling the Canvas component takes its graphics out of the search although its objects stay
  // active.
  t.get<Canvas>("Later").setEnabled(false);
  EXPECT_EQ(ui.raycast({960, 540}), &t.at("Low/L"));
}

// One change to the top button and the name of the button that a tap in the overlap should then
// click.
struct TopState {
  const char* what;
  std::function<void(UiTestWorld&)> apply;
  const char* clicked;  // "" for no click at all
  // GoogleTest finds this by argument lookup and prints the case's text in place of the raw bytes
  // of the struct.
  friend void PrintTo(const TopState& s, std::ostream* os) { *os << s.what; }
};

class TopButtonState : public ::testing::TestWithParam<TopState> {};

TEST_P(TopButtonState, DecidesWhoTakesTheTouch) {
  const TopState& c = GetParam();
  UiTestWorld t;
  // Top gets a CanvasGroup in all the cases, so those that change the group can fetch it; the
  // "normal" case shows that an untouched group alters nothing.
  ASSERT_TRUE(t.load(twoButtons(", {\"type\": \"CanvasGroup\"}")));
  ClickLog log;
  log.watch(t, {"C/Bottom", "C/Top"});
  // Applied once the listeners are in place and before the touch, so the press already meets the
  // changed state.
  c.apply(t);
  tap(t, 1, kOverlap);
  const std::vector<std::string> expected =
      std::string(c.clicked).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.clicked};
  EXPECT_EQ(log.clicks, expected);
}

// "Bottom" and "" stand for different outcomes. A change that takes Top out of the hit test lets
// the touch reach Bottom, while one that just stops Top from reacting leaves it as the object hit,
// and nothing is clicked.
INSTANTIATE_TEST_SUITE_P(
    States, TopButtonState,
    ::testing::Values(
        TopState{"normal", [](UiTestWorld&) {}, "Top"},
        TopState{"inactive", [](UiTestWorld& t) { t.at("C/Top").setActive(false); }, "Bottom"},
        TopState{"image disabled", [](UiTestWorld& t) { t.get<Image>("C/Top").setEnabled(false); }, "Bottom"},
        TopState{"not a raycast target", [](UiTestWorld& t) { t.get<Image>("C/Top").raycastTarget = false; }, "Bottom"},
        TopState{"group lets touches through", [](UiTestWorld& t) { t.get<CanvasGroup>("C/Top").blocksRaycasts = false; },
                 "Bottom"},
        TopState{"group transparent", [](UiTestWorld& t) { t.get<CanvasGroup>("C/Top").alpha = 0; }, "Bottom"},
        TopState{"group half transparent", [](UiTestWorld& t) { t.get<CanvasGroup>("C/Top").alpha = 0.5f; }, "Top"},
        // A dead button still covers what lies behind it.
        TopState{"not interactable", [](UiTestWorld& t) { t.get<Button>("C/Top").interactable = false; }, ""},
        TopState{"group not interactable", [](UiTestWorld& t) { t.get<CanvasGroup>("C/Top").interactable = false; }, ""},
        TopState{"button component disabled", [](UiTestWorld& t) { t.get<Button>("C/Top").setEnabled(false); }, ""}),
    caseName<::testing::TestParamInfo<TopState>>);

TEST(HitTest, GroupsNestAndAChildGroupCanIgnoreItsParents) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(canvas(
      "C", "{\"name\": \"Panel\", \"components\": [{\"type\": \"RectTransform\"}, {\"type\": \"CanvasGroup\", "
           "\"blocksRaycasts\": false}], \"children\": [" +
               uiObject("Inner", 0, 0, 100, 100, "{\"type\": \"Button\"}") + "," +
               uiObject("Own", 300, 0, 100, 100,
                        "{\"type\": \"Button\"}, {\"type\": \"CanvasGroup\", \"ignoreParentGroups\": true}") +
               "]}")));
  UiService& ui = t.world().service<UiService>();
  // Inner has no group of its own, so the panel's blocksRaycasts = false applies to it.
  EXPECT_EQ(ui.raycast({960, 540}), nullptr);
  // Own sits 300 to the right of the centre, at x = 1260. Its group ignores the parents, so the
  // panel's setting does not reach it.
  EXPECT_EQ(ui.raycast({1260, 540}), &t.at("C/Panel/Own"));
}

TEST(HitTest, ALabelOnAButtonPassesTheClickToTheButton) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(twoButtons("", "{\"name\": \"Label\", \"components\": [{\"type\": \"RectTransform\", "
                                    "\"sizeDelta\": [200, 200]}, {\"type\": \"Text\", \"raycastTarget\": true}]}")));
  ClickLog log;
  log.watch(t, {"C/Bottom", "C/Top"});
  // The label is what the ray hits; the click then goes up the hierarchy to the button that holds
  // it, which is why the log below says "Top".
  EXPECT_EQ(t.world().service<UiService>().raycast(kOverlap), &t.at("C/Top/Label"));
  tap(t, 1, kOverlap);
  EXPECT_EQ(log.clicks, (std::vector<std::string>{"Top"}));
}

TEST(HitTest, AClickNeedsTheFingerToLiftOverTheButtonItLandedOn) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(twoButtons()));
  ClickLog log;
  log.watch(t, {"C/Bottom", "C/Top"});
  Input& in = t.input();
  in.touchBegan(1, kOverlap);
  t.step();
  // Pressed on Top and lifted over Bottom, the touch counts for neither button.
  in.touchMoved(1, {880, 540});  // slides onto the bottom button
  t.step();
  in.touchEnded(1, {880, 540});
  t.step();
  EXPECT_TRUE(log.clicks.empty());
  in.touchBegan(2, kOverlap);
  t.step();
  // Leaving the button in between does not cancel the click: what counts is that the finger lands
  // on Top and lifts over Top.
  in.touchMoved(2, {1500, 900});  // off, then back
  t.step();
  in.touchEnded(2, {1010, 560});
  t.step();
  EXPECT_EQ(log.clicks, (std::vector<std::string>{"Top"}));
}

// The two touches overlap in time, so each press has to be matched with the release of the same
// finger id. The buttons are centred at 960 - 400 = 560 and 960 + 400 = 1360.
TEST(HitTest, TwoFingersClickTwoButtonsIndependently) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(canvas("C", uiObject("A", -400, 0, 100, 100, "{\"type\": \"Button\"}") + "," +
                                     uiObject("B", 400, 0, 100, 100, "{\"type\": \"Button\"}"))));
  ClickLog log;
  log.watch(t, {"C/A", "C/B"});
  Input& in = t.input();
  in.touchBegan(1, {560, 540});
  t.step();
  in.touchBegan(2, {1360, 540});
  t.step();
  in.touchEnded(1, {560, 540});
  t.step();
  in.touchEnded(2, {1360, 540});
  t.step();
  EXPECT_EQ(log.clicks, (std::vector<std::string>{"A", "B"}));
}

TEST(HitTest, DraggingASliderFollowsTheFinger) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(canvas("C", uiObject("S", 0, 0, 400, 40,
                                          "{\"type\": \"Slider\", \"minValue\": 0, \"maxValue\": 100}"))));
  Slider& s = t.get<Slider>("C/S");
  std::vector<float> seen;
  s.onValueChanged.addListener([&](float v) { seen.push_back(v); });
  Input& in = t.input();
  // The slider covers x 760 to 1160, so 860 gives (860 - 760) / 400 = 0.25 of the range, and 1100
  // below gives 340 / 400 = 0.85.
  in.touchBegan(1, {860, 540});  // a quarter of the way
  t.step();
  EXPECT_NEAR(s.value(), 25, 1e-3);
  in.touchMoved(1, {1100, 540});
  t.step();
  EXPECT_NEAR(s.value(), 85, 1e-3);
  in.touchMoved(1, {2000, 540});  // past the end
  t.step();
  in.touchEnded(1, {2000, 540});
  t.step();
  EXPECT_FLOAT_EQ(s.value(), 100);
  // One notification for the press and one for each of the two moves; lifting the finger where it
  // already was adds none.
  EXPECT_EQ(seen.size(), 3u);
}

TEST(HitTest, AnObjectScaledToNothingCoversNothing) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(canvas("C", uiObject("Back", 0, 0, 400, 400) + ",{\"name\": \"Flat\", \"scale\": [0, 0, 1], "
                                 "\"components\": [{\"type\": \"RectTransform\", \"sizeDelta\": [400, 400]}, "
                                 "{\"type\": \"Image\"}]}")));
  // "Flat" comes later and would otherwise lie on top. A scale of 0 has no inverse to bring the
  // point into the rectangle's own space, so this case must count as a miss.
  EXPECT_EQ(t.world().service<UiService>().raycast({960, 540}), &t.at("C/Back"));
}

TEST(DrawOrder, GraphicsComeBottomUpWithTheirGroupAlpha) {
  UiTestWorld t;
  // The "Top" canvas is loaded first but sorts at 3, so its graphic has to come out last.
  ASSERT_TRUE(t.load(canvas("Top", uiObject("T", 0, 0, 10, 10), 3) + "," +
                     canvas("Base", uiObject("A", 0, 0, 10, 10, "{\"type\": \"CanvasGroup\", \"alpha\": 0.5}",
                                             uiObject("A1", 0, 0, 10, 10)) +
                                        "," + uiObject("Gone", 0, 0, 10, 10, "{\"type\": \"CanvasGroup\", \"alpha\": 0}") +
                                        "," + uiObject("B", 0, 0, 10, 10, "", "", false) + "," +
                                        uiObject("C", 0, 0, 10, 10))));
  std::vector<std::pair<std::string, float>> drawn;
  t.world().service<UiService>().forEachVisibleGraphic(
      [&](Graphic& g, float alpha) { drawn.emplace_back(g.name(), alpha); });
  // A1 takes the 0.5 of its parent's group. "Gone" has a group alpha of 0 and "B" is inactive, so
  // neither is listed.
  EXPECT_EQ(drawn, (std::vector<std::pair<std::string, float>>{{"A", 0.5f}, {"A1", 0.5f}, {"C", 1}, {"T", 1}}));
}

TEST(HitTest, RotatedAndScaledRectanglesAreHitWhereTheyAreDrawn) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(canvas("C", "{\"name\": \"R\", \"rotation\": [0, 0, 45], \"scale\": [2, 2, 1], \"components\": ["
                                 "{\"type\": \"RectTransform\", \"sizeDelta\": [100, 10]}, {\"type\": \"Image\"}]}")));
  UiService& ui = t.world().service<UiService>();
  // A long thin bar turned 45 degrees: along its diagonal it is hit, beside it not.
  EXPECT_EQ(ui.raycast({960 + 60, 540 + 60}), &t.at("C/R"));
  // The bar measures 200 by 20 pixels after scaling. This point is about 85 pixels off its long
  // axis, yet inside the upright box around it, so a test against that box would wrongly hit.
  EXPECT_EQ(ui.raycast({960 + 60, 540 - 60}), nullptr);
  // Here the bar's tip would be if the rotation were ignored.
  EXPECT_EQ(ui.raycast({960 + 100, 540}), nullptr);
}

}  // namespace
}  // namespace rf::test
