// A headless world for service tests, with its log lines kept for assertions.
#pragma once

#include "platform/core/world.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rf::testing_support {

class CapturedLog : public LogSink {
public:
  void write(std::string_view line) override { lines.emplace_back(line); }
  bool contains(std::string_view text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  std::vector<std::string> lines;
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
  std::shared_ptr<CapturedLog> log;
  World world;
};

}  // namespace rf::testing_support
