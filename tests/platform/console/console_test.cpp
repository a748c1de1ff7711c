// The console: argument checking with clear messages, paths with spaces as the last argument, and
// the built-in commands.
#include "platform/console/console.hpp"

#include "platform/core/core_fixture.hpp"

namespace rf::testing {
namespace {

// Runs console lines against a world with two small scenes and compares what they print. run() is
// the shared path: it executes a line, checks whether the console accepted it and returns only the
// text that line logged. The object tree in "menu" has an inactive parent and a name with spaces,
// which the path and tree tests depend on.
class ConsoleTest : public CoreTest {
protected:
  // The base SetUp comes first because the world and the scene writing below belong to it. Both
  // scenes are written before "menu" is loaded.
  void SetUp() override {
    CoreTest::SetUp();
    writeScene("menu", R"({"objects": [{"name": "Canvas", "children": [
        {"name": "View - salaEspera", "active": false, "tag": "vista",
         "children": [{"name": "temporizador", "position": [1, 2, 3], "components": [{"type": "Probe"}]}]}]}]})");
    writeScene("mapa", R"({"objects": []})");
    // The order matters: scenes are also loaded by their zero-based position in this list, so 1
    // means "mapa".
    world().setBuildScenes({"menu", "mapa"});
    ASSERT_TRUE(world().loadSceneNow("menu"));
    console_ = &world().service<Console>();
  }
  // Runs a line; returns what it printed, one string per log line, without the "[peer ...]" prefix.
  std::vector<std::string> run(const std::string& line, bool expectOk = true) {
    // Remembers how long the log was, so that only lines added by this command are returned.
    const std::size_t from = sink_->lines.size();
    EXPECT_EQ(console_->execute(line), expectOk) << line;
    std::vector<std::string> out;
    for (std::size_t i = from; i < sink_->lines.size(); ++i) {
      const std::string& l = sink_->lines[i];
      // Cuts after the first "] " only, so brackets later in the text, as in "Canvas [active]",
      // survive.
      out.push_back(l.substr(l.find("] ") + 2));
    }
    return out;
  }
  Console* console_ = nullptr;
};

TEST_F(ConsoleTest, UnknownCommandsAreNamed) {
  EXPECT_EQ(run("volar alto", false), (std::vector<std::string>{"unknown command 'volar' (try help)"}));
}

// A line the console must refuse, with the exact message expected as its last output.
struct BadLine {
  const char* name;
  const char* line;
  const char* message;
  // GoogleTest finds this when it prints a parameter; without it a failure would show the struct
  // as raw bytes.
  friend void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }
};

class ConsoleRefuses : public ConsoleTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(ConsoleRefuses, WithTheCommandsUsage) {
  const auto got = run(GetParam().line, false);
  ASSERT_FALSE(got.empty());
  // The usage message comes last because a command may let the world log its own reason first.
  EXPECT_EQ(got.back(), GetParam().message);
  EXPECT_LE(got.size(), 2u);  // at most the world's own reason before it
  // A refused command must leave the scene and the time scale as they were.
  EXPECT_EQ(world().activeSceneName(), "menu");
  EXPECT_FLOAT_EQ(world().time().timeScale, 1);
}

// The short names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores, and they must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Core, ConsoleRefuses,
    ::testing::Values(BadLine{"too_few", "load", "usage: load SCENE"},
                      BadLine{"too_many", "load menu mapa", "usage: load SCENE"},
                      BadLine{"none_taken", "scene now", "usage: scene"},
                      BadLine{"optional_too_many", "timescale 1 2", "usage: timescale [VALUE]"},
                      BadLine{"not_a_number", "timescale rapido",
                              "timescale: 'rapido' is not a number (usage: timescale [VALUE])"},
                      BadLine{"not_finite", "timescale nan", "timescale: 'nan' is not a number (usage: timescale [VALUE])"},
                      BadLine{"out_of_range", "timescale -1",
                              "timescale: the time scale must be 0 to 100 (usage: timescale [VALUE])"},
                      BadLine{"no_scene", "load nada", "load: no such scene (usage: load SCENE)"},
                      BadLine{"no_object", "get Canvas/nada aqui", "get: no object at 'Canvas/nada aqui' (usage: get PATH)"},
                      BadLine{"no_help", "help volar", "help: no command 'volar' (usage: help [COMMAND])"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, TheLastArgumentMayHoldSpaces) {
  const auto got = run("get Canvas/View - salaEspera/temporizador");
  ASSERT_EQ(got.size(), 2u);
  // The object itself is active but its parent "View - salaEspera" is not, and the output tells
  // the two apart.
  EXPECT_EQ(got[0], "temporizador [active, parent inactive] {Probe}");
  EXPECT_EQ(got[1], "position (1.000, 2.000, 3.000) rotation (0.000, 0.000, 0.000)");
  // Spaces around the path are dropped while those inside it are kept; children are indented by
  // two spaces.
  EXPECT_EQ(run("tree   Canvas/View - salaEspera  "),
            (std::vector<std::string>{"View - salaEspera [inactive] tag=vista", "  temporizador [active, parent inactive] {Probe}"}));
  EXPECT_EQ(run("echo  hola   mundo  "), (std::vector<std::string>{"hola   mundo"}));
}

TEST_F(ConsoleTest, BuiltInsDoTheirWork) {
  EXPECT_EQ(run("scene"), (std::vector<std::string>{"menu"}));
  EXPECT_EQ(run("timescale 0.5"), (std::vector<std::string>{"timescale 0.5"}));
  EXPECT_FLOAT_EQ(world().time().timeScale, 0.5f);
  EXPECT_EQ(run("timescale"), (std::vector<std::string>{"timescale 0.5"}));
  EXPECT_EQ(run("tree").front(), "Canvas [active]");
  EXPECT_EQ(run("help echo"), (std::vector<std::string>{"echo TEXT - prints TEXT"}));
  // Only a lower bound, so that new commands can be added without changing this test.
  EXPECT_GT(run("help").size(), 8u);
  EXPECT_TRUE(run("").empty());
  // Blank lines and comment lines are accepted and print nothing.
  EXPECT_TRUE(run("   # a comment").empty());
  EXPECT_TRUE(run("load 1").empty());
  // "load" only asks for the scene; the change is visible after the next step.
  step(world());
  EXPECT_EQ(world().activeSceneName(), "mapa");
  EXPECT_TRUE(run("load menu").empty());
  step(world());
  EXPECT_EQ(world().activeSceneName(), "menu");
  run("quit");
  // Quitting sets a request on the world and does not end the process here.
  EXPECT_TRUE(world().quitRequested());
}

TEST_F(ConsoleTest, AddedCommandsAndInspectorsAreChecked) {
  // The command functions below capture this by reference, so it must be alive whenever they run.
  std::vector<std::string> seen;
  console_->add({"decir", "decir WHO TEXT", "says TEXT to WHO", 2, 2, true,
                 [&](const ConsoleArgs& a) { seen = a.words(); }});
  // A maximum of -1 sets no upper limit. The exception does not leave execute(); it becomes a
  // "romper failed" line and a false result.
  console_->add({"romper", "romper", "throws", 0, -1, false,
                 [](const ConsoleArgs& a) { throw std::runtime_error("roto con " + std::to_string(a.size())); }});
  // Reading argument index 5 when only two were given makes the command fail, and the message
  // counts from one: "missing argument 6".
  console_->add({"contar", "contar N [on|off]", "reads numbers", 1, 2, false, [&](const ConsoleArgs& a) {
                   // Stored before the failing read, which is why "seen" holds the values although
                   // the command is refused.
                   seen = {std::to_string(a.integer(0)), a.size() > 1 ? (a.boolean(1) ? "on" : "off") : "-"};
                   (void)a[5];
                 }});
  // Inspectors append their lines to the output of "get"; this one speaks up for a single object.
  console_->addInspector([](GameObject& go, std::vector<std::string>& lines) {
    if (go.name() == "temporizador") lines.push_back("text \"59\"");
  });

  run("decir ana  hola a todos");
  EXPECT_EQ(seen, (std::vector<std::string>{"ana", "hola a todos"}));
  run("decir ana", false);
  EXPECT_EQ(run("romper a b c", false), (std::vector<std::string>{"romper failed: roto con 3"}));
  EXPECT_EQ(run("contar 3 on", false), (std::vector<std::string>{"contar: missing argument 6 (usage: contar N [on|off])"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "on"}));
  EXPECT_EQ(run("contar 3.5", false), (std::vector<std::string>{"contar: '3.5' is not a whole number (usage: contar N [on|off])"}));
  // Too large for a 32-bit integer: it must be refused with one message, not wrapped to another
  // number.
  EXPECT_EQ(run("contar 99999999999", false).size(), 1u);
  EXPECT_EQ(run("contar 1 quizas", false), (std::vector<std::string>{"contar: 'quizas' is not on/off (usage: contar N [on|off])"}));
  EXPECT_EQ(run("get Canvas/View - salaEspera/temporizador").back(), "text \"59\"");
}

// restFrom is the index of the word that takes the rest of the line, counting the command as word
// 0; -1 splits on every gap.
struct SplitCase {
  const char* line;
  int restFrom;
  std::vector<std::string> words;
};

TEST(ConsoleSplit, WordsAndTheRestOfTheLine) {
  // Leading tabs and spaces are skipped and trailing ones removed. When nothing is left for the
  // rest, as in "solo" with restFrom 1, no empty word is added.
  const std::vector<SplitCase> cases{
      {"", -1, {}},
      {"   ", 1, {}},
      {"a b  c", -1, {"a", "b", "c"}},
      {"\tget  Canvas/View - salaEspera  ", 1, {"get", "Canvas/View - salaEspera"}},
      {"decir ana hola a todos", 2, {"decir", "ana", "hola a todos"}},
      {"solo", 1, {"solo"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(Console::split(c.line, c.restFrom), c.words) << "'" << c.line << "'";
}

}  // namespace
}  // namespace rf::testing
