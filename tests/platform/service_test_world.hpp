// A headless world for service tests, with its log lines kept for assertions.
#pragma once

#include "platform/core/world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace rf::testing_support {

// Runs a World inside a test and keeps what it logs. TestWorld hands its World a shared
// CapturedLog as the log sink and steps it in frames of a chosen length, so a test can act, step
// and then search the kept lines. TempDir is independent of both and gives a test a folder on disk
// for as long as the object lives.
class CapturedLog : public LogSink {
public:
  void write(std::string_view line) override { lines.emplace_back(line); }
  bool contains(std::string_view text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  std::vector<std::string> lines;
};

// A fresh folder named after the running test, removed with this object.
struct TempDir {
  // Needs a running test, since current_test_info() is null outside one. The process id keeps
  // parallel runs of the same test in separate folders.
  explicit TempDir(const std::string& prefix)
      : path(std::filesystem::temp_directory_path() /
             (prefix + "_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path path;
};

struct TestWorld {
  explicit TestWorld(std::map<std::string, std::string> settings = {}, std::string assetsDir = "assets",
                     const ComponentRegistry* registry = nullptr)
      : log(std::make_shared<CapturedLog>()),
        world(WorldConfig{.peer = 1, .seed = 1, .assetsDir = std::move(assetsDir), .registry = registry,
                          .logSink = log, .settings = std::move(settings)}) {}
  // `n` frames of `dt` seconds.
  void run(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  // Must stay declared before world: members are built in this order, and world's config copies
  // log.
  std::shared_ptr<CapturedLog> log;
  World world;
};

}  // namespace rf::testing_support
