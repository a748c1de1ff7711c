// The on-screen joystick: dead zone, range, axis options, snapping, the floating ring, and the
// pushes from keys and the console.
#include "platform/input/virtual_joystick.hpp"
#include "platform/ui/ui_test_world.hpp"

#include <gtest/gtest.h>

namespace rf::test {
namespace {

// The joystick takes the left half of the screen; its ring (radius 100 px) rests at (480, 540).
std::string joystickScene(const std::string& fields) {
  return canvas(
      "Canvas",
      "{\"name\": \"Floating Joystick\", \"components\": [{\"type\": \"RectTransform\", \"anchorMin\": [0, 0], "
      "\"anchorMax\": [0.5, 1], \"sizeDelta\": [0, 0]}, {\"type\": \"Image\", \"color\": [1, 1, 1, 0]}, "
      "{\"type\": \"VirtualJoystick\", \"background\": \"Canvas/Floating Joystick/Background\", "
      "\"handle\": \"Canvas/Floating Joystick/Background/Handle\"" + fields + "}], \"children\": [" +
          uiObject("Background", 0, 0, 200, 200, "", uiObject("Handle", 0, 0, 80, 80)) + "]}");
}

class Joystick : public ::testing::Test {
protected:
  void load(const std::string& fields) { ASSERT_TRUE(t.load(joystickScene(fields))); }
  VirtualJoystick& stick() { return t.get<VirtualJoystick>("Canvas/Floating Joystick"); }
  Vec2 handle() { return t.get<RectTransform>("Canvas/Floating Joystick/Background/Handle").anchoredPosition(); }
  bool ringShown() { return t.at("Canvas/Floating Joystick/Background").activeSelf(); }
  UiTestWorld t;
};

void expectNear(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST_F(Joystick, DeadZoneRangeAndHandle) {
  load(", \"mode\": \"Fixed\", \"deadZone\": 0.2, \"handleRange\": 0.5");
  struct Case {
    Vec2 offset;  // of the finger from the ring's centre, pixels
    Vec2 axes;
  };
  const Case cases[] = {{{10, 0}, {0, 0}},        {{-19, 5}, {0, 0}},        {{50, 0}, {0.5f, 0}},
                        {{60, 80}, {0.6f, 0.8f}}, {{300, 400}, {0.6f, 0.8f}}, {{0, -150}, {0, -1}}};
  Input& in = t.input();
  const Vec2 centre{480, 540};
  in.touchBegan(1, centre);
  t.step();
  EXPECT_TRUE(stick().isHeld());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.offset.x << "," << c.offset.y);
    in.touchMoved(1, centre + c.offset);
    t.step();
    expectNear(stick().direction(), c.axes);
    expectNear(handle(), c.axes * 100.0f * 0.5f);
  }
  in.touchEnded(1, centre);
  t.step();
  EXPECT_FALSE(stick().isHeld());
  expectNear(stick().direction(), {0, 0});
  expectNear(handle(), {0, 0});
}

TEST_F(Joystick, AxisOptionsAndSnapping) {
  load(", \"mode\": \"Fixed\"");
  struct Case {
    AxisOptions axes;
    bool snap;
    Vec2 offset, expected;
  };
  const Case cases[] = {
      {AxisOptions::Horizontal, false, {60, 80}, {0.6f, 0}},
      {AxisOptions::Vertical, false, {60, 80}, {0, 0.8f}},
      {AxisOptions::Both, true, {60, 80}, {1, 1}},       // a diagonal
      {AxisOptions::Both, true, {95, 10}, {1, 0}},       // within 22.5 degrees of the x axis
      {AxisOptions::Both, true, {-30, -60}, {-1, -1}},   // 63 degrees below: still diagonal
      {AxisOptions::Horizontal, true, {20, 90}, {1, 0}}, // one axis: just the sign
  };
  Input& in = t.input();
  for (const Case& c : cases) {
    stick().axisOptions = c.axes;
    stick().snapX = stick().snapY = c.snap;
    in.touchBegan(1, Vec2{480, 540} + c.offset);
    t.step();
    expectNear(stick().direction(), c.expected);
    in.touchEnded(1, {0, 0});
    t.step();
  }
}

TEST_F(Joystick, TheFloatingRingAppearsUnderTheFingerAndHidesWhenItLifts) {
  load(", \"deadZone\": 0.1");
  EXPECT_FALSE(ringShown());
  Input& in = t.input();
  in.touchBegan(1, {300, 250});
  t.step();
  EXPECT_TRUE(ringShown());
  expectNear(t.get<RectTransform>("Canvas/Floating Joystick/Background").screenPosition(), {300, 250});
  expectNear(stick().direction(), {0, 0});
  in.touchBegan(2, {700, 700});  // a second finger on the area changes nothing
  in.touchMoved(1, {350, 250});
  t.step();
  expectNear(stick().direction(), {0.5f, 0});
  in.touchMoved(2, {900, 900});
  t.step();
  expectNear(stick().direction(), {0.5f, 0});
  in.touchEnded(1, {350, 250});
  t.step();
  EXPECT_FALSE(ringShown());
  expectNear(stick().direction(), {0, 0});
  // A finger on the right half of the screen is not the joystick's.
  in.touchBegan(3, {1500, 250});
  t.step();
  EXPECT_FALSE(stick().isHeld());
}

TEST_F(Joystick, KeysAndTheConsolePushItLikeAFinger) {
  load(", \"deadZone\": 0.2");
  Input& in = t.input();
  ASSERT_TRUE(t.run("joy 0.5 0"));
  t.step();  // in the same frame as the push
  expectNear(stick().direction(), {0.5f, 0});
  EXPECT_TRUE(ringShown());
  ASSERT_TRUE(t.run("joy 0.1 0.1"));  // inside the dead zone
  t.step();
  expectNear(stick().direction(), {0, 0});
  EXPECT_TRUE(stick().isHeld());
  ASSERT_TRUE(t.run("joy 0 3"));  // past the rim: full up
  t.step();
  expectNear(stick().direction(), {0, 1});
  ASSERT_TRUE(t.run("joy 0 0"));
  t.step();
  EXPECT_FALSE(stick().isHeld());
  EXPECT_FALSE(ringShown());
  in.keyDown("A");
  t.step();
  expectNear(stick().direction(), {-1, 0});
  in.keyUp("A");
  t.step();
  expectNear(stick().direction(), {0, 0});
  EXPECT_FALSE(t.run("joy 11 0"));
  EXPECT_FALSE(t.run("joy x 0"));
}

TEST_F(Joystick, AFingerHoldingItKeepsItFromKeyPushes) {
  load(", \"mode\": \"Fixed\"");
  Input& in = t.input();
  in.touchBegan(1, {530, 540});
  t.step();
  in.setStick({-1, 0});
  t.step();
  expectNear(stick().direction(), {0.5f, 0});
  in.touchEnded(1, {530, 540});
  t.step();
  t.step();  // the push takes it once it is free
  expectNear(stick().direction(), {-1, 0});
}

TEST_F(Joystick, DisablingItLetsGo) {
  load(", \"mode\": \"Fixed\"");
  Input& in = t.input();
  in.touchBegan(1, {580, 540});
  t.step();
  expectNear(stick().direction(), {1, 0});
  stick().setEnabled(false);
  expectNear(stick().direction(), {0, 0});
  EXPECT_FALSE(stick().isHeld());
}

}  // namespace
}  // namespace rf::test
