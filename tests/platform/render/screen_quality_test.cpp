// The screen and quality services: defaults, command-line settings, refusals and the console.
#include <gtest/gtest.h>

#include "platform/console/console.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/screen.hpp"
#include "platform/service_test_world.hpp"

namespace rf {
namespace {

using testing_support::TestWorld;

// Builds a small world per check, fetches the screen or quality service from it, and compares the
// values read back with what a start-up setting, a setter or a console command asked for. The
// captured log is the second witness: it must carry a line when something changed or was turned
// down, and stay quiet otherwise. Tests that look for one particular line clear the log first, so
// that earlier output cannot satisfy them.
TEST(Screen, StartsAtTheSettingOrFullHd) {
  struct Case {
    const char* setting;
    int w, h;
    bool warned;
  };
  for (Case c : {Case{nullptr, 1920, 1080, false}, Case{"1280x720", 1280, 720, false},
                 Case{"2400x1080", 2400, 1080, false}, Case{"wide", 1920, 1080, true},
                 Case{"0x720", 1920, 1080, true}, Case{"99999x5", 1920, 1080, true}}) {
    std::map<std::string, std::string> settings;
    // A null setting leaves the key out of the map, so this case covers an absent setting, not an
    // empty one.
    if (c.setting) settings["screen"] = c.setting;
    TestWorld t(settings);
    Screen& s = t.world.service<Screen>();
    EXPECT_EQ(s.width(), c.w) << (c.setting ? c.setting : "none");
    EXPECT_EQ(s.height(), c.h);
    EXPECT_EQ(s.displayWidth(), c.w);
    // Checked both ways: a bad value falls back to 1920x1080 with a warning, a good or absent one
    // must log nothing.
    EXPECT_EQ(t.log->contains("screen:"), c.warned);
  }
}

TEST(Screen, ResolutionChangesAreLoggedMirroredAndCheckedForSense) {
  TestWorld t;
  Screen& s = t.world.service<Screen>();
  EXPECT_TRUE(s.setResolution(854, 480, true));
  EXPECT_EQ(s.width(), 854);
  EXPECT_EQ(t.world.setting("screen"), "854x480");
  EXPECT_TRUE(t.log->contains("screen: 854x480 full screen"));
  EXPECT_EQ(s.displayWidth(), 1920) << "the display does not change with the resolution";

  t.log->lines.clear();
  EXPECT_FALSE(s.setResolution(0, 480, true));
  EXPECT_FALSE(s.setResolution(-5, -5, false));
  EXPECT_FALSE(s.setResolution(20000, 480, false));
  EXPECT_EQ(s.width(), 854);
  EXPECT_TRUE(t.log->contains("refused"));
  t.log->lines.clear();
  s.setResolution(854, 480, true);  // the same again: nothing to say
  EXPECT_TRUE(t.log->lines.empty());
  s.setFullScreen(false);
  EXPECT_FALSE(s.fullScreen());
  // A negative count is pulled up to 0, whereas a bad size is refused and the old one kept.
  s.setVSyncCount(-3);
  EXPECT_EQ(s.vSyncCount(), 0);
}

TEST(Screen, ConsoleShowsAndSetsTheSize) {
  TestWorld t;
  Console& c = t.world.service<Console>();
  t.world.service<Screen>();
  EXPECT_TRUE(c.execute("screen 1280x720"));
  EXPECT_EQ(t.world.service<Screen>().width(), 1280);
  EXPECT_TRUE(t.log->contains("screen: 1280x720"));
  EXPECT_FALSE(c.execute("screen 1280"));
  EXPECT_FALSE(c.execute("screen 1280x"));
  EXPECT_EQ(t.world.service<Screen>().width(), 1280);
}

TEST(Quality, DefaultSettingClampAndConsole) {
  // The temporary world lives until the end of the full expression, so the service is still there
  // when level() is read.
  EXPECT_EQ(TestWorld().world.service<Quality>().level(), Quality::kDefault);
  using Settings = std::map<std::string, std::string>;
  EXPECT_EQ(TestWorld(Settings{{"quality", "0"}}).world.service<Quality>().level(), 0);
  EXPECT_EQ(TestWorld(Settings{{"quality", "high"}}).world.service<Quality>().level(), Quality::kDefault);
  TestWorld t;
  Quality& q = t.world.service<Quality>();
  // Out-of-range levels are clamped to the nearest end: 99 gives kLevels - 1, -1 gives 0.
  q.setLevel(99);
  EXPECT_EQ(q.level(), Quality::kLevels - 1);
  q.setLevel(-1);
  EXPECT_EQ(q.level(), 0);
  EXPECT_TRUE(t.log->contains("quality: 0 (Lowest)"));
  EXPECT_TRUE(t.world.service<Console>().execute("quality 2"));
  EXPECT_EQ(q.level(), 2);
  EXPECT_FALSE(t.world.service<Console>().execute("quality two"));
}

}  // namespace
}  // namespace rf
