// The game program, headless, driven by a script: click a button by path, pick a drop-down
// option, press a virtual button, and read the results back with `get`.
#include "platform/service_test_world.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// The program's log lines without their "[peer K t=...] " prefix, grouped under the last
// "== NAME" line the script echoed before them.
std::map<std::string, std::vector<std::string>> runScript(const std::string& script, int& status) {
  // Declared first so that it is destroyed last: the folder holds the script and serves as the
  // prefs folder, and the program has ended by then because pclose waits for it.
  const rf::testing_support::TempDir tmp("refriega_ui_script");
  const auto& dir = tmp.path;
  const auto file = dir / "script.txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the program is started to read it.
  std::ofstream(file) << script;
  // The single quotes keep paths with spaces as one argument. Stderr is merged into the pipe so
  // both streams are searched, and stdin comes from /dev/null so the run cannot wait on a
  // terminal.
  const std::string cmd = std::string(REFRIEGA_BINARY) + " --headless --fast --quit-after 60 --assets '" +
                          UI_TEST_ASSETS + "' --prefs '" + dir.string() + "' --exec '" + file.string() +
                          "' 2>&1 < /dev/null";
  std::map<std::string, std::vector<std::string>> sections;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) {
    // No exit status exists when the shell could not be started; -1 makes the caller's check
    // against 0 fail.
    status = -1;
    return sections;
  }
  // Lines printed before the first "== " marker are filed here, which is where the test looks for
  // the scene load.
  std::string current = "start";
  std::array<char, 4096> buf;
  std::string line;
  while (std::fgets(buf.data(), buf.size(), p)) {
    line += buf.data();
    // fgets hands over at most 4095 characters at a time, so a line of 5000 arrives as 4095 and
    // then 905. Pieces pile up in `line` until the newline comes; a last line without one is not
    // recorded.
    if (line.empty() || line.back() != '\n') continue;
    line.pop_back();
    const auto close = line.find("] ");
    // Cuts at the first "] ", so "[peer 1 t=0.50] == click" becomes "== click" and opens the
    // section "click". A line without that mark is kept whole.
    std::string text = close == std::string::npos ? line : line.substr(close + 2);
    if (text.rfind("== ", 0) == 0)
      current = text.substr(3);
    else
      sections[current].push_back(text);
    line.clear();
  }
  // This is a wait status, not a plain exit code: on Linux an exit code of 1 shows up as 256. Zero
  // still means a normal exit with code 0.
  status = ::pclose(p);
  return sections;
}

bool has(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST(HeadlessScript, ClicksPicksPressesAndReadsBack) {
  int status = 0;
  // Not const because the lookups below use operator[], which creates an empty section for a name
  // that was not printed; `has` then returns false instead of the test crashing.
  auto s = runScript(R"(echo == before
get Canvas - Demo/Panel
echo == click
click Canvas - Demo/Button - abrir/Label
wait 0.05
get Canvas - Demo/Panel
get Canvas - Demo/aviso
echo == refused
click Canvas - Demo/Button - bloqueado
echo == dropdown
dropdown 1 Canvas - Demo/Dropdown - modo
wait 0.05
get Canvas - Demo/Dropdown - modo
get Canvas - Demo/Dropdown - modo/Label
get Canvas - Demo/View - b
get Canvas - Demo/View - a
echo == press
press Disparar
wait 0.05
get Canvas - Demo/Boton - Disparar
echo == release
release Disparar
wait 0.05
get Canvas - Demo/Boton - Disparar
echo == touch
touch 3 began 1520 200
wait 0.05
get Canvas - Demo/Boton - Disparar
touch 3 ended 1520 200
echo == end
quit
)",
                     status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(has(s["start"], "scene loaded: ui_demo"));
  EXPECT_TRUE(has(s["before"], "ui: hidden (inactive)"));

  // The script clicks the Label, yet the reported path is the button above it.
  EXPECT_TRUE(has(s["click"], "clicked Canvas - Demo/Button - abrir"));
  EXPECT_TRUE(has(s["click"], "Panel [active]"));
  EXPECT_TRUE(has(s["click"], "popup: aviso"));
  EXPECT_TRUE(has(s["click"], "popup: \"aviso\", showing"));

  EXPECT_TRUE(has(s["refused"], "cannot click 'Canvas - Demo/Button - bloqueado': it is not interactable"));
  // An absent text proves little if the section is empty; the expectation just before shows that
  // the section was filled.
  EXPECT_FALSE(has(s["refused"], "popup: nunca"));

  EXPECT_TRUE(has(s["dropdown"], "ui event: modoCambiado"));
  EXPECT_TRUE(has(s["dropdown"], "dropdown: value 1 \"GunGame\""));
  EXPECT_TRUE(has(s["dropdown"], "text: \"GunGame\""));
  EXPECT_TRUE(has(s["dropdown"], "View - b [active]"));
  EXPECT_TRUE(has(s["dropdown"], "View - a [inactive]"));

  EXPECT_TRUE(has(s["press"], "virtual button: \"Disparar\" held"));
  EXPECT_TRUE(has(s["release"], "virtual button: \"Disparar\" up"));
  EXPECT_TRUE(has(s["touch"], "virtual button: \"Disparar\" held"));
}

}  // namespace
