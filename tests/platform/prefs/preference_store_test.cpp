// Preference store: typed values, persistence, damaged files and crash-safe saves.
#include <gtest/gtest.h>

#include "platform/prefs/preference_store.hpp"
#include "platform/service_test_world.hpp"

#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace rf {
namespace {

namespace fs = std::filesystem;

// Exercises a store of typed preferences kept in prefs.json, mostly by saving from one store and
// reading back through another. PrefsTest::store() opens a new store on the fixture's folder each
// time, so a value seen by a second store must have gone through the disk. Raw file helpers plant
// damaged or hand-edited text and compare bytes, and messages from stores made by store() gather
// in `logs_`, which looping tests clear between cases. One test kills a forked child in the middle
// of its saves, and the last checks how the default folder is chosen.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces earlier content and writes the bytes unchanged. The stream closes on return, so a store
// opened next sees the complete text.
void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Directory iteration has no set order, so the names are sorted to make comparisons stable.
std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PrefsTest : public testing::Test {
protected:

  // The log handler captures the fixture and not the store, so it stays valid when the store is
  // returned by value. The file is read by setDirectory(), so each call reflects what is on disk
  // at that moment.
  PreferenceStore store() {
    PreferenceStore s([this](const std::string& line) { logs_.push_back(line); });
    s.setDirectory(dir_);
    return s;
  }
  fs::path file() const { return dir_ / "prefs.json"; }

  // Must stay declared before `dir_`, which is initialized from its path; members are set up in
  // declaration order.
  testing_support::TempDir tmp_{"rf_prefs"};
  const fs::path dir_ = tmp_.path;
  std::vector<std::string> logs_;
};

TEST_F(PrefsTest, ValuesSurviveASaveWithTheirTypes) {
  {
    // The inner scope ends the first store before the second one opens the file.
    PreferenceStore s = store();
    s.setInt("fps", 30);
    s.setInt("negative", -7);
    s.setFloat("volumen", 70);
    s.setFloat("sensibilidadTouch", 0.3f);
    s.setFloat("sensibilidadMirilla", 0.03f);
    s.setFloat("tiny", 1e-7f);
    // Close to the largest finite float, about 3.403e38, so a rounding error on the way through
    // text could push it out of range.
    s.setFloat("huge", 3.4e38f);
    s.setString("resolucion", "720p (medium)");
    s.setString("quoted", "a \"b\" \\ ñ");
    ASSERT_TRUE(s.save());
    EXPECT_FALSE(s.dirty());
  }
  PreferenceStore s = store();
  EXPECT_EQ(s.getInt("fps", 60), 30);
  EXPECT_EQ(s.getInt("negative"), -7);
  EXPECT_EQ(s.getFloat("volumen"), 70.0f);
  EXPECT_EQ(s.getFloat("sensibilidadTouch"), 0.3f);
  EXPECT_EQ(s.getFloat("sensibilidadMirilla"), 0.03f);
  EXPECT_EQ(s.getFloat("tiny"), 1e-7f);
  EXPECT_EQ(s.getFloat("huge"), 3.4e38f);
  EXPECT_EQ(s.getString("resolucion"), "720p (medium)");
  EXPECT_EQ(s.getString("quoted"), "a \"b\" \\ ñ");
  EXPECT_TRUE(logs_.empty());
  // Readable on disk: the float written as typed.
  EXPECT_NE(readFile(file()).find("0.3"), std::string::npos);
  // 0.3f widened to double is about 0.3000000119, and printing that in full would put "0.30000001"
  // in the file.
  EXPECT_EQ(readFile(file()).find("0.30000001"), std::string::npos);
}

TEST_F(PrefsTest, MissingKeysAndOtherTypesReadAsTheFallback) {
  PreferenceStore s = store();
  EXPECT_EQ(s.getInt("fps", 60), 60);
  EXPECT_EQ(s.getFloat("volumen", 70), 70.0f);
  EXPECT_EQ(s.getString("resolucion"), "");
  s.setFloat("x", 1.5f);
  // A float is not converted: 1.5 read as an integer gives the fallback 9, not 1.
  EXPECT_EQ(s.getInt("x", 9), 9);
  EXPECT_EQ(s.getString("x", "none"), "none");
  EXPECT_TRUE(s.has("x"));
  s.setString("x", "now a string");  // another type replaces the value
  EXPECT_EQ(s.getFloat("x", -1), -1.0f);
  EXPECT_EQ(s.getString("x"), "now a string");
  ASSERT_TRUE(s.get("x").has_value());
  EXPECT_EQ(std::get<std::string>(*s.get("x")), "now a string");
  EXPECT_FALSE(s.get("nothing").has_value());
}

TEST_F(PrefsTest, DeleteAndHas) {
  PreferenceStore s = store();
  s.setInt("a", 1);
  s.setInt("b", 2);
  s.deleteKey("a");
  // Deleting an unknown key is accepted and changes nothing.
  s.deleteKey("never there");
  EXPECT_FALSE(s.has("a"));
  EXPECT_TRUE(s.has("b"));
  ASSERT_TRUE(s.save());
  EXPECT_FALSE(store().has("a"));
  EXPECT_TRUE(store().has("b"));
  s.deleteAll();
  EXPECT_FALSE(s.has("b"));
  // deleteAll() alone changes only memory; the file keeps "b" until this save.
  ASSERT_TRUE(s.save());
  EXPECT_FALSE(store().has("b"));
}

TEST_F(PrefsTest, NothingIsWrittenUntilSave) {
  PreferenceStore s = store();
  s.setInt("fps", 30);
  EXPECT_TRUE(s.dirty());
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_FALSE(store().has("fps"));
}

TEST_F(PrefsTest, NonFiniteFloatsAreRefused) {
  PreferenceStore s = store();
  s.setFloat("v", 2);
  // A refused value leaves the earlier one in place, so "v" stays 2, while the refused "w" below
  // never becomes a key. Each refusal logs one line.
  s.setFloat("v", std::nanf(""));
  s.setFloat("w", INFINITY);
  EXPECT_EQ(s.getFloat("v"), 2.0f);
  EXPECT_FALSE(s.has("w"));
  EXPECT_EQ(logs_.size(), 2u);
  // JSON has no way to write NaN or infinity, so letting one in would spoil the value on disk.
  ASSERT_TRUE(s.save());
  EXPECT_EQ(store().getFloat("v"), 2.0f);  // and the file stays readable
}

TEST_F(PrefsTest, InvalidUtf8IsSavedReplacedNotLost) {
  PreferenceStore s = store();
  // A lone 0xFF byte is never valid UTF-8, and nlohmann's dump() throws on such text by default.
  // Without replacement, one bad string would stop the other preferences from being saved as well.
  s.setString("name", std::string("ab\xff", 3));
  s.setInt("fps", 30);
  ASSERT_TRUE(s.save());
  PreferenceStore again = store();
  EXPECT_EQ(again.getInt("fps"), 30);
  // The three bytes EF BF BD are U+FFFD, the replacement character, standing where the bad byte
  // was.
  EXPECT_EQ(again.getString("name"), "ab\xEF\xBF\xBD");
}

TEST_F(PrefsTest, DamagedFilesAreKeptAsideAndReplacedByDefaults) {
  // Each text fails for its own reason: broken syntax, no content, binary bytes, a list at the top
  // level, a section that is a list, and version 99 with otherwise well-formed content. The binary
  // one gives its length, 10, because its first byte is zero and would end a plain C string.
  const std::string cases[] = {
      "{not json",
      "",
      std::string("\x00\x01\x02garbage", 10),
      "[1, 2, 3]",
      R"({"floats": []})",
      R"({"version": 99, "ints": {"fps": 30}})",
  };
  int n = 0;
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    ++n;
    writeFile(file(), text);
    logs_.clear();
    PreferenceStore s = store();
    EXPECT_EQ(s.getInt("fps", 60), 60);
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find("damaged"), std::string::npos);
    // Backups from earlier rounds stay in the folder, so the third case must become "bad-3" and
    // must not overwrite the first two.
    fs::path backup = dir_ / ("prefs.json.bad-" + std::to_string(n));
    EXPECT_NE(logs_[0].find(backup.filename().string()), std::string::npos) << logs_[0];
    EXPECT_EQ(readFile(backup), text);  // kept byte for byte
    EXPECT_FALSE(fs::exists(file()));
    // The store works on from defaults and writes a sound file.
    s.setInt("fps", 30);
    // The saved file is sound again, so the next round has to plant its own damage over it.
    ASSERT_TRUE(s.save());
    EXPECT_EQ(store().getInt("fps"), 30);
  }
}

// One bad value costs only its own key: a player who edits the file by hand keeps the rest,
// the other keys of the same section included.
TEST_F(PrefsTest, AValueOfTheWrongKindLosesOnlyThatKey) {
  // `key` names the one entry expected to be dropped. Range counts as well as type: 3000000000
  // exceeds the 32-bit limit of 2147483647, 1.5 is not whole, and 1e300 is far above what a float
  // can hold.
  const struct {
    const char* text;
    const char* key;
  } cases[] = {
      {R"({"ints": {"fps": "sixty", "rostro": 2}, "floats": {"volumen": 40}})", "fps"},
      {R"({"ints": {"fps": 3000000000, "rostro": 2}, "floats": {"volumen": 40}})", "fps"},
      {R"({"ints": {"fps": 1.5, "rostro": 2}, "floats": {"volumen": 40}})", "fps"},
      {R"({"floats": {"volumen": "loud", "sensibilidadTouch": 0.5}, "ints": {"rostro": 2}})", "volumen"},
      {R"({"floats": {"volumen": 1e300, "sensibilidadTouch": 0.5}, "ints": {"rostro": 2}})", "volumen"},
      {R"({"strings": {"resolucion": 7, "otro": "x"}, "ints": {"rostro": 2}})", "resolucion"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeFile(file(), c.text);
    logs_.clear();
    PreferenceStore s = store();
    EXPECT_FALSE(s.has(c.key));
    // Each text holds three keys across its sections, so losing exactly one leaves two.
    EXPECT_EQ(s.keys().size(), 2u);
    EXPECT_EQ(s.getInt("rostro"), 2);
    ASSERT_EQ(logs_.size(), 1u);
    EXPECT_NE(logs_[0].find(std::string("\"") + c.key + "\""), std::string::npos) << logs_[0];
    EXPECT_NE(logs_[0].find("its default is used"), std::string::npos) << logs_[0];
    EXPECT_EQ(readFile(file()), c.text);  // nothing is renamed or rewritten until a save
  }
}

TEST_F(PrefsTest, AKeyOfAnotherTypeIsLoggedOnceAndReadsAsTheDefault) {
  writeFile(file(), R"({"strings": {"fps": "60"}, "floats": {"volumen": 40}})");
  PreferenceStore s = store();
  EXPECT_EQ(s.getInt("fps", 60), 60);
  // Asked twice on purpose: the mismatch is logged the first time only, so code that reads a
  // setting every frame does not flood the log.
  EXPECT_EQ(s.getInt("fps", 60), 60);
  EXPECT_EQ(s.getFloat("volumen", 70), 40.0f);
  ASSERT_EQ(logs_.size(), 1u);
  EXPECT_NE(logs_[0].find("\"fps\" holds a text, not an integer"), std::string::npos) << logs_[0];
}

TEST_F(PrefsTest, WellFormedFilesWithMissingPartsLoad) {
  // No version, no "floats" section and an unknown "extra" entry: none of these counts as damage
  // or is logged.
  writeFile(file(), R"({"ints": {"fps": 30}, "extra": [1]})");
  PreferenceStore s = store();
  EXPECT_EQ(s.getInt("fps"), 30);
  EXPECT_TRUE(logs_.empty());
  writeFile(file(), R"({"version": 1, "floats": {"volumen": 40}})");  // an integer is a fine float
  // Pointing the same store at the same folder again drops what it held, so "fps" from the first
  // file must not linger.
  s.setDirectory(dir_);
  EXPECT_EQ(s.getFloat("volumen"), 40.0f);
  EXPECT_FALSE(s.has("fps"));  // setDirectory reads afresh
}

TEST_F(PrefsTest, SaveLeavesNoTemporaryFilesAndReplacesTheOldFile) {
  PreferenceStore s = store();
  s.setInt("a", 1);
  ASSERT_TRUE(s.save());
  s.setInt("a", 2);
  ASSERT_TRUE(s.save());
  EXPECT_EQ(filesIn(dir_), std::vector<std::string>{"prefs.json"});
  EXPECT_EQ(store().getInt("a"), 2);
}

TEST_F(PrefsTest, AFailedSaveIsReportedAndKeepsTheValues) {
  // The folder also has something in it, and a file cannot be renamed over a directory.
  fs::create_directories(file() / "in the way");  // prefs.json is a folder: the rename must fail
  PreferenceStore s = store();
  s.setInt("a", 1);
  EXPECT_FALSE(s.save());
  // Still dirty, so the unsaved change is not forgotten and a later save can try again.
  EXPECT_TRUE(s.dirty());
  EXPECT_EQ(s.getInt("a"), 1);
  ASSERT_FALSE(logs_.empty());
  EXPECT_NE(logs_.back().find("could not save"), std::string::npos);
  EXPECT_EQ(filesIn(dir_), std::vector<std::string>{"prefs.json"});  // no temporary left behind
}

TEST_F(PrefsTest, CreatesItsFolderOnSave) {
  PreferenceStore s;
  // Two levels of folders are missing, so save() has to create the parents too.
  s.setDirectory(dir_ / "deeper" / "refriega");
  s.setInt("a", 1);
  ASSERT_TRUE(s.save());
  EXPECT_TRUE(fs::exists(dir_ / "deeper" / "refriega" / "prefs.json"));
}

TEST_F(PrefsTest, MemoryOnlyTouchesNoFile) {
  writeFile(file(), R"({"ints": {"fps": 30}})");
  PreferenceStore s = store();
  // Called after the file was loaded: the values already read are dropped, and later ones stay in
  // memory.
  s.setMemoryOnly();
  EXPECT_FALSE(s.has("fps"));
  s.setInt("fps", 45);
  // Having nowhere to write counts as success, so callers need no special case.
  EXPECT_TRUE(s.save());
  EXPECT_EQ(s.getInt("fps"), 45);
  EXPECT_EQ(store().getInt("fps"), 30);
  EXPECT_TRUE(s.filePath().empty());
}

// A process killed in the middle of saving leaves either the old file or the new one.
TEST_F(PrefsTest, KillingTheProcessWhileSavingNeverLeavesHalfAFile) {
  // The child sends one byte after each finished save, which lets the parent wait for real
  // progress instead of sleeping for a guessed time.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    PreferenceStore s;
    s.setDirectory(dir_);
    // 2000 values of 200 characters make about 400 KB of text, so each save takes long enough for
    // the kill to have a fair chance of landing inside one.
    const std::string filler(200, 'x');
    for (int i = 0; i < 2000; ++i) s.setString("k" + std::to_string(i), filler);
    for (int round = 0;; ++round) {
      s.setInt("round", round);
      // _exit() ends the child without running destructors or exit handlers, which belong to the
      // parent's copy of the test. The loop has no other way out except the kill.
      if (!s.save()) ::_exit(2);
      char b = 1;
      if (::write(pipeFds[1], &b, 1) != 1) ::_exit(3);
    }
  }
  ::close(pipeFds[1]);
  char b;
  // The parent has closed its own write end, so if the child dies early read() returns 0 and the
  // check fails instead of waiting forever.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(::read(pipeFds[0], &b, 1), 1);  // a few saves done
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(pipeFds[0]);
  // Confirms that the signal ended the child; an _exit(2) after a failed save would not count as
  // signalled.
  ASSERT_TRUE(WIFSIGNALED(status));

  PreferenceStore s = store();
  // Five bytes mean that rounds 0 to 4 were saved, so the file must hold round 4 or a later one.
  EXPECT_GE(s.getInt("round", -1), 4);
  // The last filler key set, at full length, and an empty log show that a complete file was read.
  EXPECT_EQ(s.getString("k1999").size(), 200u);
  EXPECT_TRUE(logs_.empty()) << logs_.front();
}

// Two candidate folders and the expected result. A null pointer stands for a setting that is
// absent, as distinct from an empty string.
struct DirCase {
  const char* xdg;
  const char* home;
  const char* expected;
};

TEST(PrefsDirectory, FollowsTheConfigurationFolderConvention) {
  // An absolute first folder wins and works even without a home; empty, null and relative ones
  // fall back to ".config" under home. With neither, the result is an empty path.
  const DirCase cases[] = {
      {"/x/config", "/home/u", "/x/config/refriega"},
      {"", "/home/u", "/home/u/.config/refriega"},
      {nullptr, "/home/u", "/home/u/.config/refriega"},
      {"relative/path", "/home/u", "/home/u/.config/refriega"},  // only absolute paths count
      {nullptr, nullptr, ""},
      {"/x", nullptr, "/x/refriega"},
  };
  for (const DirCase& c : cases)
    EXPECT_EQ(defaultPrefsDirectory(c.xdg, c.home), fs::path(c.expected)) << (c.xdg ? c.xdg : "null");
}

}  // namespace
}  // namespace rf
