// The preferences service in a world: its folder, its save on shutdown and the `pref` command.
#include <gtest/gtest.h>

#include "platform/console/console.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/service_test_world.hpp"

#include <filesystem>
#include <fstream>


namespace rf {
namespace {

namespace fs = std::filesystem;
using testing_support::TestWorld;

// Runs the preferences service inside whole worlds built by TestWorld, and the `pref` command both
// through the console and directly on a store. A test that passes the fixture's temporary path as
// `prefs-dir` gets a file there, while a world given no folder keeps its values in memory.
// Persistence is checked by ending one world and building another, so the braces around the first
// world are part of the test.
class PreferencesServiceTest : public testing::Test {
protected:
  testing_support::TempDir tmp_{"rf_prefs_service"};
  // Built from tmp_, so it must stay declared after it: members are initialised in declaration
  // order.
  const fs::path dir_ = tmp_.path / "refriega";  // made by the first save
};

TEST_F(PreferencesServiceTest, UsesTheWorldsFolderAndSavesOnShutdown) {
  {
    TestWorld t({{"prefs-dir", dir_.string()}});
    auto& prefs = t.world.service<Preferences>();
    EXPECT_EQ(prefs.filePath(), dir_ / "prefs.json");
    prefs.setInt("brincarPosX", 120);
    t.run(1);
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json"));  // not before the world ends
  }
  // The first world is gone by here, so 120 can only come from the file written as it ended.
  TestWorld again({{"prefs-dir", dir_.string()}});
  EXPECT_EQ(again.world.service<Preferences>().getInt("brincarPosX"), 120);
}

TEST_F(PreferencesServiceTest, AWorldWithoutAFolderKeepsThemInMemory) {
  {
    TestWorld t;
    auto& prefs = t.world.service<Preferences>();
    EXPECT_TRUE(prefs.filePath().empty());
    prefs.setInt("fps", 30);
    EXPECT_TRUE(prefs.save());
    EXPECT_EQ(prefs.getInt("fps"), 30);
  }
  TestWorld again;
  EXPECT_FALSE(again.world.service<Preferences>().has("fps"));
}

TEST_F(PreferencesServiceTest, ADamagedFileIsReportedInTheWorldLog) {
  fs::create_directories(dir_);
  { std::ofstream(dir_ / "prefs.json") << "{\"ints\": "; }
  TestWorld t({{"prefs-dir", dir_.string()}});
  // The JSON stops after the colon, so no value can be read and the fallback 60 comes back.
  EXPECT_EQ(t.world.service<Preferences>().getInt("fps", 60), 60);
  EXPECT_TRUE(t.log->contains("prefs: damaged file"));
  EXPECT_TRUE(fs::exists(dir_ / "prefs.json.bad-1"));
}

TEST_F(PreferencesServiceTest, PrefCommandReadsAndWritesTypedValues) {
  TestWorld t;
  auto& prefs = t.world.service<Preferences>();
  Console& console = t.world.service<Console>();
  struct Case {
    const char* line;
    bool ok;
    const char* printed;
  };
  // The rows share one world and depend on their order: `pref volumen 3` stays a float only
  // because 70.5 was stored first.
  const Case cases[] = {
      {"pref fps", true, "pref fps: not set"},
      {"pref fps 30", true, "pref fps = 30 (int)"},
      {"pref fps 45", true, "pref fps = 45 (int)"},
      {"pref fps fast", false, "\"fps\" holds an integer"},  // refused, value kept
      {"pref fps 2.5", false, "\"fps\" holds an integer"},
      {"pref volumen 70.5", true, "pref volumen = 70.5 (float)"},
      {"pref volumen 3", true, "pref volumen = 3 (float)"},    // a float key stays a float
      {"pref resolucion 720p (medium)", true, "pref resolucion = 720p (medium) (string)"},
      {"pref resolucion 1080", true, "pref resolucion = 1080 (string)"},
      {"pref", false, "usage: pref KEY [VALUE]"},
  };
  for (const Case& c : cases) {
    // Emptied so that a match can only come from this row's command.
    t.log->lines.clear();
    EXPECT_EQ(console.execute(c.line), c.ok) << c.line;
    EXPECT_TRUE(t.log->contains(c.printed)) << c.line << " printed " << ::testing::PrintToString(t.log->lines);
  }
  EXPECT_EQ(prefs.getInt("fps"), 45);
  EXPECT_EQ(prefs.getFloat("volumen"), 3.0f);
  EXPECT_EQ(prefs.getString("resolucion"), "1080");
}

TEST(PrefCommand, InfersTheTypeOfANewKey) {
  PreferenceStore s;
  s.setMemoryOnly();
  EXPECT_EQ(runPrefCommand(s, "a", std::string("-7")), "pref a = -7 (int)");
  EXPECT_EQ(runPrefCommand(s, "b", std::string("0.03")), "pref b = 0.03 (float)");
  EXPECT_EQ(runPrefCommand(s, "c", std::string("1e3x")), "pref c = 1e3x (string)");
  EXPECT_EQ(runPrefCommand(s, "d", std::string("nan")), "pref d = nan (string)");
  // Eleven digits pass the 32-bit int limit of 2147483647, so the value becomes a float.
  EXPECT_EQ(runPrefCommand(s, "e", std::string("99999999999")), "pref e = 1e+11 (float)");
}

}  // namespace
}  // namespace rf
