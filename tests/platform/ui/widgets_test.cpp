// Widget semantics: what notifies and what does not, clamping, refusal when not interactable.
#include "platform/ui/button.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "platform/ui/ui_service.hpp"
#include "ui_test_world.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rf::test {
namespace {

// One canvas holds a drop-down, a slider, a toggle and a button, each reached by its path under C.
// The tests change these widgets directly, so each test starts from a freshly loaded world.
class Widgets : public ::testing::Test {
protected:
  void SetUp() override {
    // The drop-down's value 7 is out of range on purpose, to test clamping at load. Go carries a
    // CanvasGroup beside its Button, so either one can refuse a click.
    ASSERT_TRUE(t.load(canvas(
        "C",
        uiObject("Drop", 0, 300, 300, 60,
                 "{\"type\": \"Dropdown\", \"options\": [\"a\", \"b\", \"c\"], \"value\": 7, "
                 "\"captionText\": \"C/Drop/Caption\"}",
                 "{\"name\": \"Caption\", \"components\": [{\"type\": \"RectTransform\"}, {\"type\": \"Text\"}]}") +
            "," +
            uiObject("Slide", 0, 0, 400, 40,
                     "{\"type\": \"Slider\", \"minValue\": 0, \"maxValue\": 10, \"value\": 4, \"fillRect\": \"C/Slide/Fill\"}",
                     "{\"name\": \"Fill\", \"components\": [{\"type\": \"RectTransform\"}]}") +
            "," +
            uiObject("Switch", 0, -200, 100, 50, "{\"type\": \"Toggle\", \"graphic\": \"C/Switch/Knob\"}",
                     uiObject("Knob", 0, 0, 40, 40)) +
            "," + uiObject("Go", 0, -400, 100, 50, "{\"type\": \"Button\"}, {\"type\": \"CanvasGroup\"}"))));
  }
  UiTestWorld t;
};

TEST_F(Widgets, DropdownNotifiesOnlyRealChangesMadeWithNotify) {
  Dropdown& d = t.get<Dropdown>("C/Drop");
  EXPECT_EQ(d.value(), 2);  // the data's 7 clamped to the options
  EXPECT_EQ(t.get<Text>("C/Drop/Caption").text, "c");
  std::vector<int> seen;
  // Added after loading, so the clamp from 7 to 2 is not among the recorded values.
  d.onValueChanged.addListener([&](int v) { seen.push_back(v); });

  // The caption follows a silent change too; only the listeners are skipped.
  d.setValueWithoutNotify(0);
  EXPECT_EQ(d.value(), 0);
  EXPECT_EQ(t.get<Text>("C/Drop/Caption").text, "a");
  d.setValue(0);   // already selected
  d.setValue(1);
  d.setValue(99);  // clamps to the last
  d.setValue(-3);  // clamps to the first
  // Setting 1 gives 1, 99 clamps to 2 and -3 clamps to 0. The silent 0 and the repeated 0 leave no
  // entry.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(d.selectedText(), "a");
}

TEST_F(Widgets, DropdownOptionsChangeWithoutNotifying) {
  Dropdown& d = t.get<Dropdown>("C/Drop");
  int notified = 0;
  d.onValueChanged.addListener([&](int) { ++notified; });
  // The value was 2 of three options. With two left the highest index is 1, so the selection moves
  // to "b".
  d.removeOptionAt(2);  // the selected one goes: the last remaining is selected
  EXPECT_EQ(d.value(), 1);
  EXPECT_EQ(t.get<Text>("C/Drop/Caption").text, "b");
  d.removeOptionAt(5);  // out of range: nothing
  d.addOptions({"x", "y"});
  EXPECT_EQ(d.options(), (std::vector<std::string>{"a", "b", "x", "y"}));
  d.clearOptions();
  EXPECT_EQ(d.value(), 0);
  EXPECT_EQ(d.selectedText(), "");
  EXPECT_EQ(t.get<Text>("C/Drop/Caption").text, "");
  // With no options there is no valid index, so the value rests at 0 instead of going to -1 or 3.
  d.setValue(3);  // no options: stays 0
  EXPECT_EQ(d.value(), 0);
  // The selection went from 2 to 1 to 0 through edits of the options, and none of that counts as a
  // change made by a user.
  EXPECT_EQ(notified, 0);
}

TEST_F(Widgets, DropdownPickedByTouchOpensAListAndClosesOnAnItemOrOutside) {
  Dropdown& d = t.get<Dropdown>("C/Drop");
  d.setValueWithoutNotify(0);
  std::vector<int> seen;
  d.onValueChanged.addListener([&](int v) { seen.push_back(v); });
  // The press and the release each get their own step, so the UI handles them in separate frames
  // as it would a real tap.
  auto tapAt = [&](Vec2 p) {
    t.input().touchBegan(1, p);
    t.step();
    t.input().touchEnded(1, p);
    t.step();
  };
  // The drop-down sits 300 above the canvas centre at (960, 540), which puts its middle at y 840.
  tapAt({960, 840});
  ASSERT_TRUE(d.isExpanded());
  // Items hang below the drop-down, one drop-down height each: item 2 is the third row.
  const Rect item2 = t.get<RectTransform>("C/Dropdown List/Item 2: c").screenRect();
  // The drop-down is 60 high around y 840, so its lower edge is at 810. The third row ends three
  // heights further down, at 630.
  EXPECT_NEAR(item2.y, 810 - 3 * 60, 1e-3);
  tapAt(item2.center());
  EXPECT_FALSE(d.isExpanded());
  EXPECT_EQ(seen, (std::vector<int>{2}));
  tapAt({960, 840});
  ASSERT_TRUE(d.isExpanded());
  // Closing without a pick leaves the value alone, so the list of seen values stays the same.
  tapAt({100, 100});  // on the blocker, not the slider or anything else
  EXPECT_FALSE(d.isExpanded());
  EXPECT_EQ(seen, (std::vector<int>{2}));
  // The list object is looked for only after one more step, since closing need not remove it
  // within the same frame.
  t.step();
  EXPECT_EQ(t.world().findByPath("C/Dropdown List"), nullptr);
}

TEST(ImageData, AFilledGaugeComesFromData) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(canvas("C", "{\"name\": \"Gauge\", \"components\": [{\"type\": \"RectTransform\"}, "
                                 "{\"type\": \"Image\", \"imageType\": \"Filled\", \"fillMethod\": \"Radial360\", "
                                 "\"fillAmount\": 0.25}]}")));
  const Image& gauge = t.get<Image>("C/Gauge");
  EXPECT_EQ(gauge.type, ImageType::Filled);
  EXPECT_EQ(gauge.fillMethod, FillMethod::Radial360);
  EXPECT_FLOAT_EQ(gauge.fillAmount(), 0.25f);
}

TEST_F(Widgets, SliderClampsRoundsAndNotifiesChanges) {
  Slider& s = t.get<Slider>("C/Slide");
  std::vector<float> seen;
  s.onValueChanged.addListener([&](float v) { seen.push_back(v); });
  // The slider starts at 4 in the range 0 to 10, so 12 is stored as 10 and reported as 10, not as
  // the value asked for.
  s.setValue(12);
  s.setValue(10);  // unchanged after the clamp
  s.setValueWithoutNotify(2.5f);
  s.setWholeNumbers(true);  // 2.5 rounds half away from zero, to 3: a change
  s.setValue(7.4f);
  s.setMaxValue(5);  // the value follows the new range
  // 12 gives 10, rounding the silent 2.5 gives 3, 7.4 gives 7, and the new maximum cuts 7 to 5.
  // The repeated 10 and the silent 2.5 are absent.
  EXPECT_EQ(seen, (std::vector<float>{10, 3, 7, 5}));
  EXPECT_FLOAT_EQ(s.normalizedValue(), 1.0f);
  // NaN fails every comparison, so a plain clamp could let it through. Here it must end as 0,
  // which is also the minimum.
  s.setValue(std::nanf(""));
  EXPECT_FLOAT_EQ(s.value(), 0.0f);
  // The fill spans the part up to the value.
  s.setValueWithoutNotify(2);
  // The maximum is 5 by now, so a value of 2 puts the fill's right anchor at 2 / 5 = 0.4. The
  // silent setter still moves the fill.
  EXPECT_FLOAT_EQ(t.get<RectTransform>("C/Slide/Fill").anchorMax().x, 0.4f);
}

TEST_F(Widgets, ToggleFlipsLikeAClickAndShowsItsGraphic) {
  Toggle& tg = t.get<Toggle>("C/Switch");
  Image& knob = t.get<Image>("C/Switch/Knob");
  EXPECT_FALSE(knob.enabled());  // off at load
  std::vector<bool> seen;
  tg.onValueChanged.addListener([&](bool on) { seen.push_back(on); });
  EXPECT_TRUE(tg.toggle());
  EXPECT_TRUE(knob.enabled());
  tg.setIsOn(true);  // no change
  // The graphic goes off although no listener is called. This also makes the last setIsOn(true) a
  // real change.
  tg.setIsOnWithoutNotify(false);
  EXPECT_FALSE(knob.enabled());
  // The flag blocks toggle(), which stands for a user's click, but not setIsOn().
  tg.interactable = false;
  EXPECT_FALSE(tg.toggle());
  EXPECT_FALSE(tg.isOn());
  tg.setIsOn(true);  // code may still set it
  // One entry comes from the first toggle() and one from the last setIsOn(true).
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

TEST_F(Widgets, ButtonRefusesWhenNotInteractable) {
  Button& b = t.get<Button>("C/Go");
  int clicks = 0;
  b.onClick.addListener([&] { ++clicks; });
  // The return value tells whether the click was accepted. The refusals below have one cause each:
  // the button's own flag, its CanvasGroup's flag, then its inactive object. Each flag is restored
  // before the next case.
  EXPECT_TRUE(b.click());
  b.interactable = false;
  EXPECT_FALSE(b.click());
  b.interactable = true;
  t.get<CanvasGroup>("C/Go").interactable = false;
  EXPECT_FALSE(b.click());
  t.get<CanvasGroup>("C/Go").interactable = true;
  t.at("C/Go").setActive(false);
  EXPECT_FALSE(b.click());
  EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, AFailingListenerIsLoggedAndTheOthersStillRun) {
  Button& b = t.get<Button>("C/Go");
  int after = 0;
  // The throwing listener is added first, so an exception that escaped would keep the second from
  // running.
  b.onClick.addListener([] { throw std::runtime_error("boom"); });
  b.onClick.addListener([&] { ++after; });
  EXPECT_TRUE(b.click());
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(t.log().contains("boom"));
  b.onClick.removeAllListeners();
  b.click();
  EXPECT_EQ(after, 1);
}

TEST_F(Widgets, ListenersBoundToADestroyedObjectAreDropped) {
  Button& b = t.get<Button>("C/Go");
  GameObject* owner = t.world().createGameObject("Owner");
  int calls = 0;
  // The owner ties the listener's life to that object: once Owner is destroyed, the button stays
  // clickable but the call is gone.
  b.onClick.addListener(owner, [&] { ++calls; });
  b.click();
  t.world().destroyImmediate(owner);
  b.click();
  EXPECT_EQ(calls, 1);
}

TEST_F(Widgets, CrossFadeReachesItsColourAfterItsDuration) {
  Image& img = t.get<Image>("C/Go");
  img.color = Color::white();
  img.crossFadeColor(Color::red(), 0.5f);
  t.step(15);  // a quarter second at 60 frames per second
  // Green runs from 1 in white to 0 in red. After 0.25 s of 0.5 s it is halfway, at 0.5.
  EXPECT_NEAR(img.color.g, 0.5f, 0.02f);
  // 31 frames are about 0.52 s, just past the end. The comparison is exact, so the fade must
  // finish on the target colour itself.
  t.step(16);
  EXPECT_EQ(img.color, Color::red());
  // A duration of zero sets the colour within the call, without a step.
  img.crossFadeColor(Color::blue(), 0);
  EXPECT_EQ(img.color, Color::blue());
  // Real time ignores the time scale.
  t.world().setTimeScale(0);
  // The last argument selects real time. Seven frames are about 0.12 s, enough for the 0.1 s fade;
  // on scaled time it would stay blue.
  img.crossFadeColor(Color::white(), 0.1f, true);
  t.step(7);
  EXPECT_EQ(img.color, Color::white());
}

}  // namespace
}  // namespace rf::test
