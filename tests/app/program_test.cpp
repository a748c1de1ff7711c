// The `refriega` program, run as a separate process: standard input and scripts, several peers,
// flags, waitfor, and damaged scene files.
#include <gtest/gtest.h>

#include "command_output.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Holds what run() brings back once the process has ended. A status of -1 with empty text means
// that no shell could be started, since runCommand then returns its defaults; 128 plus a number
// means a signal ended it.
struct Outcome {
  int status = -1;  // exit status; 124 when `timeout` had to stop it
  std::string out;  // standard output and error together
  // The newline that ends the last line adds no empty entry: "a\nb\n" gives "a" and "b". A blank
  // line in the middle is kept as an empty string.
  std::vector<std::string> lines() const {
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }
  // Finds the text even inside a longer line, so has("menu") is also true for "scene loaded:
  // menu". Use printed() where the whole line matters.
  bool has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

// Makes one shell word of any path. Within single quotes only the quote itself is special, so each
// one closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Gives each test a folder of its own, which holds its scripts, its standard input and its copy of
// the assets, and is deleted when the test ends.
class Program : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterized tests have slashes in their names, as in App/ProgramRefuses, which would turn
    // the one folder into nested ones.
    for (char& c : name)
      if (c == '/') c = '_';
    // The process id keeps apart test programs running at the same time, and the test name keeps
    // apart the tests within one.
    dir_ = fs::temp_directory_path() / ("rf_app_" + std::to_string(::getpid()) + "_" + name);
    // A run that was killed leaves its folder behind, and process ids come round again. Removing a
    // path that does not exist is no error.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Creates the parent folders and replaces a file already there, which is how a test damages a
  // scene of the assets copy. The full path returned still needs quoted() before it goes into a
  // command.
  fs::path write(const std::string& relative, const std::string& text) {
    const fs::path p = dir_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  // A copy of the game's assets the test may damage.
  fs::path assetsCopy() {
    // Copy first, then write scenes under assets/. The copy does not overwrite, so it throws on
    // meeting a file that is already there, and also when called twice in one test.
    const fs::path to = dir_ / "assets";
    fs::copy(REFRIEGA_ASSETS, to, fs::copy_options::recursive);
    return to;
  }
  // Runs the program with `args`, feeding `input` on standard input; bounded by a generous timeout.
  Outcome run(const std::string& args, const std::string& input = "") {
    // Input comes from a file, so the program meets the end of its input after the last line, or
    // at once when `input` is empty.
    const fs::path in = write("stdin.txt", input);
    // `args` goes to the shell as it is, to be split into words there, so the caller must quote
    // the paths in it.
    const std::string cmd = "timeout 120 " + quoted(REFRIEGA_BINARY) + " " + args + " < " + quoted(in.string()) +
                            " 2>&1";
    const rf::testing_support::CommandOutput c = rf::testing_support::runCommand(cmd);
    Outcome r;
    r.status = c.status;
    r.out = c.out;
    return r;
  }

  fs::path dir_;
};

// A line printed by the console of world K, "[peer K t=...] text".
std::regex lineOf(int peer, const std::string& text) {
  // `text` is a regular expression that must cover all that follows the prefix. With peer 2 and
  // "prueba", "[peer 2 t=0.35] prueba" matches but "[peer 2 t=0.35] scene loaded: prueba" does
  // not, which tells the answer to `scene` from the notice of a load.
  return std::regex("^\\[peer " + std::to_string(peer) + " t=[0-9.]+\\] " + text + "$");
}
bool printed(const Outcome& r, int peer, const std::string& text) {
  const std::regex re = lineOf(peer, text);
  for (auto& l : r.lines())
    if (std::regex_match(l, re)) return true;
  return false;
}

TEST_F(Program, ReadsCommandsFromStandardInput) {
  const Outcome r = run("--headless --fast", "scene\nquit\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(printed(r, 1, "menu")) << r.out;
}

TEST_F(Program, AScriptAddressesOneWorldOfSeveral) {
  const fs::path assets = assetsCopy();
  write("assets/scenes/prueba.json", R"({"objects": [{"name": "solo"}]})");
  // Loading takes time, so the script waits for peer 2's notice; without it `@2 scene` could still
  // answer with the old scene.
  const fs::path script = write("script.txt",
                                "@2 load prueba\n"
                                "@2 waitfor scene loaded: prueba\n"
                                "@1 scene\n@2 scene\n@3 scene\n"
                                "quit\n");
  const Outcome r = run("--headless --fast --peers 3 --assets " + quoted(assets.string()) + " --exec " +
                    quoted(script.string()));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(printed(r, 1, "menu")) << r.out;
  EXPECT_TRUE(printed(r, 2, "prueba")) << r.out;
  EXPECT_TRUE(printed(r, 3, "menu")) << r.out;
  EXPECT_FALSE(printed(r, 1, "scene loaded: prueba")) << r.out;
  EXPECT_FALSE(printed(r, 3, "scene loaded: prueba")) << r.out;
}

TEST_F(Program, QuitsAfterTheAskedGameTime) {
  const Outcome r = run("--headless --fast --quit-after 2");
  // Nothing in the input asks to quit. Status 0 shows that the program ended by itself, where
  // `timeout` would have given 124.
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("scene loaded: menu")) << r.out;
}

// `name` becomes the end of the test's name, so it must be unique and made of letters, digits and
// underscores. `mentions` is plain text, not a pattern.
struct BadFlag {
  const char* name;
  const char* args;
  const char* mentions;
  // GoogleTest finds this by argument lookup and prints the name in failures, in place of the raw
  // bytes of the struct.
  friend void PrintTo(const BadFlag& c, std::ostream* os) { *os << c.name; }
};

class ProgramRefuses : public Program, public ::testing::WithParamInterface<BadFlag> {};

TEST_P(ProgramRefuses, ABadFlagOrValueWithStatus2AndAMessage) {
  // The quit gives a run that wrongly accepts the flag a way to end before the timeout.
  const Outcome r = run(std::string("--headless --fast ") + GetParam().args, "quit\n");
  // A refused command line gives 2, while a start-up scene that cannot load gives 1.
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_TRUE(r.has("refriega: ")) << r.out;
  EXPECT_TRUE(r.has(GetParam().mentions)) << r.out;
  EXPECT_FALSE(r.has("scene loaded")) << r.out;  // refused before anything ran
  std::istringstream lineas(r.out);
  for (std::string l; std::getline(lineas, l);) EXPECT_LT(l.size(), 200u) << l;  // told in a few words
}

// The peer counts 0 and 17 lie just outside the range 1 to 16. The nan cases matter because every
// ordered comparison with NaN is false, so a test for "below the minimum or above the maximum"
// lets it through. In missing_value the flag is the last word, with nothing after it to read.
INSTANTIATE_TEST_SUITE_P(
    App, ProgramRefuses,
    ::testing::Values(BadFlag{"unknown_flag", "--volar", "--volar"}, BadFlag{"peers_zero", "--peers 0", "--peers: '0' is not in 1 to 16"},
                      BadFlag{"peers_word", "--peers muchos", "--peers: 'muchos' is not a number"},
                      BadFlag{"peers_too_many", "--peers 17", "--peers"},
                      BadFlag{"peers_fraction", "--peers 2.5", "--peers: '2.5' is not a whole number"},
                      BadFlag{"fixed_dt_too_long", "--fixed-dt 5", "--fixed-dt: '5' is not in 0.0005 to 1"},
                      BadFlag{"fixed_dt_nan", "--fixed-dt nan", "--fixed-dt"},
                      BadFlag{"quit_after_negative", "--quit-after -1", "--quit-after: '-1' is not a number above 0"},
                      BadFlag{"quit_after_nan", "--quit-after nan", "--quit-after"},
                      BadFlag{"seed_word", "--seed semilla", "--seed"},
                      BadFlag{"screen", "--screen 12", "--screen"},
                      BadFlag{"ip", "--ip 300.1.1.1", "--ip"},
                      BadFlag{"net_loss", "--net-loss 150", "--net-loss"},
                      BadFlag{"net_delay_nan", "--net-delay nan", "--net-delay"},
                      BadFlag{"screenshot_nan", "--screenshot-after nan shot.png", "--screenshot-after"},
                      BadFlag{"exec_missing", "--exec /no/such/script.txt", "--exec"},
                      BadFlag{"assets_missing", "--assets /no/such/folder", "--assets"},
                      BadFlag{"log_unwritable", "--log /no/such/folder/log.txt", "--log"},
                      BadFlag{"ads_fail_unknown_step", "--ads-fail sometimes", "--ads-fail"},
                      BadFlag{"missing_value", "--peers", "--peers"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Program, WaitforTimesOutWithALineAndTheScriptGoesOn) {
  // The last word of a waitfor is its limit in seconds and the rest is the text, spaces included:
  // here "nunca jamás" and 0.5.
  const fs::path script = write("script.txt",
                                "wait nan\n"  // refused with its usage, the script goes on
                                "waitfor nunca jamás 0.5\n"
                                "echo sigue\n"
                                "quit\n");
  const Outcome r = run("--headless --fast --exec " + quoted(script.string()), "");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(printed(r, 1, "usage: wait SECONDS")) << r.out;
  EXPECT_TRUE(printed(r, 1, "waitfor \"nunca jamás\" timed out after 0.5 s")) << r.out;
  const auto timedOut = r.out.find("timed out"), goesOn = r.out.find("] sigue");
  // Must come before the comparison: npos is the largest position, so a missing "sigue" would pass
  // as coming later.
  ASSERT_NE(goesOn, std::string::npos) << r.out;
  EXPECT_LT(timedOut, goesOn);
}

// Events of two sources come in either order: a line printed before its waitfor still counts, and
// each line satisfies one waitfor only.
TEST_F(Program, WaitforTakesAnEarlierLineOnceEach) {
  // The first waitfor takes the second line, and the next one still finds "primero", though it is
  // older than the line just taken. That uses it up, so the third waitfor has nothing left and
  // runs out.
  const fs::path script = write("script.txt",
                                "echo primero\n"
                                "echo segundo\n"
                                "waitfor segundo 5\n"
                                "waitfor primero 5\n"
                                "waitfor primero 0.5\n"
                                "echo fin\n"
                                "quit\n");
  const Outcome r = run("--headless --fast --exec " + quoted(script.string()), "");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("waitfor \"segundo\" timed out")) << r.out;
  // The two waits for "primero" have different limits so that their messages can be told apart: 5
  // s must not appear and 0.5 s must.
  EXPECT_FALSE(r.has("waitfor \"primero\" timed out after 5 s")) << r.out;
  EXPECT_TRUE(printed(r, 1, "waitfor \"primero\" timed out after 0.5 s")) << r.out;
  EXPECT_TRUE(printed(r, 1, "fin")) << r.out;
}

TEST_F(Program, WaitforWithAHugeTimeoutStillWaits) {
  const fs::path assets = assetsCopy();
  write("assets/scenes/prueba.json", R"({"objects": []})");
  // A limit of 1e300 seconds fits no integer count of clock ticks. It must act as a very long
  // wait, neither ending at once nor being refused, so that `scene` runs after the load.
  const fs::path script = write("script.txt",
                                "load prueba\n"
                                "waitfor scene loaded: prueba 1e300\n"
                                "scene\n"
                                "quit\n");
  const Outcome r = run("--headless --fast --assets " + quoted(assets.string()) + " --exec " + quoted(script.string()));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(r.has("timed out")) << r.out;
  EXPECT_TRUE(printed(r, 1, "prueba")) << r.out;
}

// A damaged scene file in a copy of the assets: a clear message, never a crash.
struct DamagedFile {
  const char* name;
  const char* scene;  // the file damaged, assets/scenes/NAME.json
  const char* text;
  const char* input;
  // 0 when an earlier scene remains to go on with, 1 when there is none.
  int status;
  // Plain texts that must all appear, in any order.
  std::vector<std::string> mentions;
  const char* sceneAfter;  // what `scene` prints afterwards; null when the run ends first
  friend void PrintTo(const DamagedFile& c, std::ostream* os) { *os << c.name; }
};

class ProgramDamaged : public Program, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(ProgramDamaged, FileIsReportedClearly) {
  const DamagedFile& k = GetParam();
  const fs::path assets = assetsCopy();
  // "roto" is a new file, while "menu" and "inicio" replace those the program loads on its own.
  write(std::string("assets/scenes/") + k.scene + ".json", k.text);
  const Outcome r = run("--headless --fast --assets " + quoted(assets.string()), k.input);
  EXPECT_EQ(r.status, k.status) << r.out;
  for (const std::string& m : k.mentions) EXPECT_TRUE(r.has(m)) << m << " in\n" << r.out;
  // The null check must stay, as printed() would build a std::string from the pointer.
  if (k.sceneAfter) {
    EXPECT_TRUE(printed(r, 1, k.sceneAfter)) << r.out;
  }
}

// The menu's text breaks off after a comma and is not JSON at all. The other two parse well and
// fail on their content, an unknown component type and a word where a number belongs, so their
// messages must also name the object.
INSTANTIATE_TEST_SUITE_P(
    App, ProgramDamaged,
    ::testing::Values(
        // Loaded from the console: refused, the menu stays.
        DamagedFile{"loaded_scene", "roto", R"({"objects": [{"name": "caja", "components": [{"type": "Nada"}]}]})",
                    "load roto\nwait 0.1\nscene\nquit\n", 0,
                    {"error: scene 'roto' refused: ", "roto.json: object 'caja': component 'Nada': unknown component"},
                    "menu"},
        // The menu the start-up scene goes to: refused, the start-up scene stays.
        DamagedFile{"menu", "menu", R"({"objects": [{"name": "x",)", "scene\nquit\n", 0,
                    {"error: scene 'menu' refused: ", "menu.json: bad JSON"}, "inicio"},
        // The start-up scene itself: nothing to fall back on, the run ends with status 1.
        DamagedFile{"start_up_scene", "inicio", R"({"objects": [{"name": "x", "layer": "alto"}]})", "quit\n", 1,
                    {"inicio.json: object 'x': 'layer': expected a number"}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
