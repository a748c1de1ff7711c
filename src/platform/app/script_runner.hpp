// Runs console lines from a script file and from standard input across the worlds of the
// process: "@K command" addresses world K (default 1); "wait SECONDS" pauses in that world's
// game time; "waitfor TEXT [SECONDS]" pauses until a log line (of world K, or of any world
// without @K) contains TEXT, or SECONDS of real time (default 10) have passed. Each line satisfies
// one waitfor at most, and lines printed before the waitfor count: two peers' events that may come
// in either order can be waited for one after the other.
#pragma once

#include "platform/core/event.hpp"

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace rf {

class World;

class ScriptRunner {
public:
  explicit ScriptRunner(std::vector<World*> worlds);
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  void add(std::string line) { queue_.push_back(std::move(line)); }
  // Runs queued lines until one waits; call once per frame after the worlds stepped.
  void tick();
  bool idle() const { return queue_.empty() && wait_.kind == Wait::None; }

private:
  struct Wait {
    enum Kind { None, Seconds, Text } kind = None;
    int world = 0;          // 0: any world (Text only)
    double until = 0;       // game time, for Seconds
    std::string text;
    std::chrono::steady_clock::time_point deadline;
    double timeout = 10;
  };
  bool waiting();
  void run(const std::string& line);
  bool matchBuffered();

  std::vector<World*> worlds_;
  std::vector<SubscriptionId> subscriptions_;
  std::deque<std::string> queue_;
  // Log lines no waitfor has taken yet, with the world they came from (1-based); the current
  // wait has looked at the first `scanned_` of them.
  std::deque<std::pair<int, std::string>> seen_;
  std::size_t scanned_ = 0;
  Wait wait_;
};

}  // namespace rf
