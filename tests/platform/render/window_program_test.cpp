// The `refriega` program with a window, as a separate process on SDL's offscreen driver.
#include <gtest/gtest.h>

#include "platform/render/image.hpp"
#include "platform/service_test_world.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace rf {
namespace {

namespace fs = std::filesystem;

// Starts the built program through the shell, feeds it console lines on standard input, and
// gathers its exit status with standard output and errors in one string. The status stays -1 if
// the shell could not be started.
struct Outcome {
  int status = -1;
  std::string out;
  bool has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

Outcome run(const std::string& args, const std::string& input = "") {
  // The input is printf's format string, so a backslash and n become a line break there. The
  // arguments go in unquoted, so callers quote their own paths.
  const std::string cmd = "printf '" + input + "' | SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 120 '" +
                          std::string(REFRIEGA_BINARY) + "' " + args + " 2>&1";
  Outcome r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  // Reads to the end before closing, as a child with a full pipe would otherwise stall.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int st = ::pclose(p);
  // Death by a signal is reported the shell's way, as 128 plus its number.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

TEST(WindowProgram, OpensAWindowAndWritesTheScreenshotAskedFor) {
  testing_support::TempDir tmp("rf_window_program");
  const fs::path shot = tmp.path / "menu.png";
  const Outcome r = run("--fast --screen 854x480 --screenshot-after 0.3 '" + shot.string() + "' --quit-after 0.6");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("window: 854x480")) << r.out;
  EXPECT_TRUE(r.has("screenshot: wrote")) << r.out;
  render::Image img = render::readPng(shot.string());
  EXPECT_EQ(img.width, 854);
  EXPECT_EQ(img.height, 480);
}

TEST(WindowProgram, HeadlessRunsAnswerScreenshotWithoutAWindow) {
  const Outcome r = run("--headless --fast", "screenshot x.png\\nquit\\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(r.has("screenshot: no window (headless)")) << r.out;
}

}  // namespace
}  // namespace rf
