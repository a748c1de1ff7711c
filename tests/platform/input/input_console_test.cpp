// The input console commands and what they refuse.
#include "platform/input/input.hpp"
#include "platform/ui/ui_test_world.hpp"

#include <gtest/gtest.h>

namespace rf::test {
namespace {

// Runs console lines against a loaded canvas and then steps the world, since input fed by a
// command is read in the next frame.
class InputConsole : public ::testing::Test {
protected:
  void SetUp() override {
    // The button sits 600 right of and 300 below the centre of a 1920x1080 screen: (960 + 600, 540
    // - 300) = (1560, 240), the point touched below.
    ASSERT_TRUE(t.load(canvas("Canvas", uiObject("Boton - Disparar", 600, -300, 200, 200,
                                                   "{\"type\": \"VirtualButton\", \"buttonName\": \"Disparar\"}"))));
  }
  // Returns an empty string when nothing was logged, because back() on an empty vector is
  // undefined.
  std::string lastLine() { return t.log().lines.empty() ? "" : t.log().lines.back(); }
  UiTestWorld t;
};

TEST_F(InputConsole, PressReleaseAndTap) {
  Input& in = t.input();
  ASSERT_TRUE(t.run("press Disparar"));
  t.step();
  EXPECT_TRUE(in.getButtonDown("Disparar"));
  EXPECT_FALSE(t.run("tap Disparar"));  // held: a tap would be lost
  ASSERT_TRUE(t.run("release Disparar"));
  t.step();
  EXPECT_TRUE(in.getButtonUp("Disparar"));
  EXPECT_FALSE(t.run("release Disparar"));
  EXPECT_NE(lastLine().find("'Disparar' is not pressed"), std::string::npos);
  ASSERT_TRUE(t.run("tap Cambiar Granada"));  // names are the rest of the line
  t.step();
  EXPECT_TRUE(in.getButtonDown("Cambiar Granada"));
  t.step();
  EXPECT_TRUE(in.getButtonUp("Cambiar Granada"));
  // A press without a name is refused.
  EXPECT_FALSE(t.run("press"));
}

TEST_F(InputConsole, TouchDrivesFingersAndChecksTheirState) {
  Input& in = t.input();
  ASSERT_TRUE(t.run("touch 2 began 1560 240"));  // on the fire button
  EXPECT_FALSE(t.run("touch 2 began 10 10"));
  EXPECT_NE(lastLine().find("finger 2 is already down"), std::string::npos);
  t.step();
  EXPECT_TRUE(in.getButtonDown("Disparar"));
  ASSERT_TRUE(t.run("touch 2 moved 1570 250"));
  t.step();
  // (1570,250) - (1560,240) = (10,10).
  EXPECT_EQ(in.getTouch(0).deltaPosition, (Vec2{10, 10}));
  ASSERT_TRUE(t.run("touch 2 ended 1570 250"));
  // The lift was queued but no frame has run yet. The command already treats the finger as up.
  EXPECT_FALSE(t.run("touch 2 moved 1 1"));
  EXPECT_NE(lastLine().find("finger 2 is not down"), std::string::npos);
  t.step();
  EXPECT_TRUE(in.getButtonUp("Disparar"));
  for (const char* bad : {"touch 1000 began 1 1", "touch -1 began 1 1", "touch 1 landed 1 1", "touch 1 began x 1",
                          "touch 1 began 1 inf", "touch 1 began 1"}) {
    EXPECT_FALSE(t.run(bad)) << bad;
  }
  // None of the refused lines may leave finger 1 down, including those whose id was valid but
  // whose phase or position was not.
  EXPECT_FALSE(in.fingerDown(1));
}

TEST_F(InputConsole, LookDragsTheLookFinger) {
  ASSERT_TRUE(t.run("look 30 -5"));
  // Two frames are needed: the look finger lands in the first, with no delta, and moves in the
  // second.
  t.step(2);
  EXPECT_EQ(t.input().lookDelta(), (Vec2{30, -5}));
  EXPECT_FALSE(t.run("look 1"));
  EXPECT_FALSE(t.run("look a b"));
}

TEST_F(InputConsole, GetShowsAVirtualButtonsState) {
  t.run("press Disparar");
  t.step();
  t.run("get Canvas/Boton - Disparar");
  EXPECT_TRUE(t.log().contains("virtual button: \"Disparar\" held"));
}

}  // namespace
}  // namespace rf::test
