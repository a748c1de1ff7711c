/*
 * Feeds queued console lines to the worlds in order and holds the queue back while a wait is
 * pending. tick() asks waiting() whether the current wait has ended, then hands lines to run(),
 * which either fills wait_ or passes the command to a world's Console. Log subscriptions made in
 * the constructor fill seen_, which matchBuffered() searches for text waits. The worlds must
 * outlive the runner, and at least one is needed because unaddressed lines go to the first.
 */
#include "platform/app/script_runner.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rf {

ScriptRunner::ScriptRunner(std::vector<World*> worlds) : worlds_(std::move(worlds)) {
  for (std::size_t i = 0; i < worlds_.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    subscriptions_.push_back(worlds_[i]->log().lineWritten.subscribe([this, k](const std::string& line) {
      seen_.emplace_back(k, line);
      if (seen_.size() > 20000) {
        // Dropping the oldest line shifts the other indices down by one, so scanned_ must follow
        // or the scan would skip a line.
        seen_.pop_front();
        if (scanned_ > 0) --scanned_;
      }
    }));
  }
}

ScriptRunner::~ScriptRunner() {
  // The callbacks hold `this`, so they must not stay subscribed once the runner is gone.
  for (std::size_t i = 0; i < worlds_.size(); ++i) worlds_[i]->log().lineWritten.unsubscribe(subscriptions_[i]);
}

bool ScriptRunner::matchBuffered() {
  for (; scanned_ < seen_.size(); ++scanned_) {
    const auto& [world, line] = seen_[scanned_];
    if (wait_.world != 0 && world != wait_.world) continue;
    // The runner's own echo of the waitfor line must not satisfy it.
    if (line.find(wait_.text) != std::string::npos && line.find("waitfor ") == std::string::npos) {
      // Taking the line out keeps it from satisfying a later waitfor; the lines passed over stay
      // available.
      seen_.erase(seen_.begin() + static_cast<std::ptrdiff_t>(scanned_));
      scanned_ = 0;
      return true;
    }
  }
  return false;
}

bool ScriptRunner::waiting() {
  switch (wait_.kind) {
    case Wait::None: return false;
    case Wait::Seconds:
      // The tolerance keeps a rounding error in game time from costing one more frame.
      if (worlds_[static_cast<std::size_t>(wait_.world - 1)]->time().time + 1e-9 >= wait_.until) {
        wait_ = {};
        return false;
      }
      return true;
    case Wait::Text:
      // Text is checked before the deadline, so a line that is already buffered wins over a
      // timeout.
      if (matchBuffered()) {
        wait_ = {};
        return false;
      }
      if (std::chrono::steady_clock::now() >= wait_.deadline) {
        World& w = *worlds_[static_cast<std::size_t>(wait_.world ? wait_.world - 1 : 0)];
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", wait_.timeout);
        w.log().info("waitfor \"" + wait_.text + "\" timed out after " + seconds + " s");
        wait_ = {};
        return false;
      }
      return true;
  }
  return false;
}

void ScriptRunner::tick() {
  // After "wait 0" the next check already passes, so the following line runs in the same tick.
  while (!waiting() && !queue_.empty()) {
    std::string line = std::move(queue_.front());
    queue_.pop_front();
    run(line);
  }
}

void ScriptRunner::run(const std::string& raw) {
  std::vector<std::string> words = Console::split(raw, 1);
  if (words.empty() || words[0][0] == '#') return;
  int target = 0;
  std::string line = raw;
  if (words[0][0] == '@') {
    char* end = nullptr;
    const long k = std::strtol(words[0].c_str() + 1, &end, 10);
    // A bare "@" parses as 0 and is refused by the lower bound.
    if (*end != '\0' || k < 1 || k > static_cast<long>(worlds_.size())) {
      worlds_[0]->log().info("no world " + words[0].substr(1) + " (there are " + std::to_string(worlds_.size()) + ")");
      return;
    }
    target = static_cast<int>(k);
    line = words.size() > 1 ? words[1] : "";
    words = Console::split(line, 1);
    if (words.empty()) return;
  }
  World& world = *worlds_[static_cast<std::size_t>(target ? target - 1 : 0)];
  if (words[0] == "wait") {
    std::vector<std::string> args = Console::split(line);
    char* end = nullptr;
    const double s = args.size() == 2 ? std::strtod(args[1].c_str(), &end) : -1;
    // The negated comparison also refuses NaN; `end` is null unless there are two words, so the
    // size test must come first.
    if (args.size() != 2 || *end != '\0' || !(s >= 0) || !std::isfinite(s)) {
      world.log().info("usage: wait SECONDS");
      return;
    }
    wait_.kind = Wait::Seconds;
    wait_.world = target ? target : 1;
    wait_.until = world.time().time + s;
    return;
  }
  if (words[0] == "waitfor") {
    std::string text = words.size() > 1 ? words[1] : "";
    double timeout = 10;
    const auto space = text.find_last_of(' ');
    // A last word that is wholly a positive number is the timeout: peer joined 5 waits 5 s for
    // "peer joined". With the text in quotes, as in "wave 2", the last word is 2 plus a quote,
    // which does not parse, so the whole text is kept and the timeout stays 10.
    if (space != std::string::npos) {
      char* end = nullptr;
      const std::string last = text.substr(space + 1);
      const double t = std::strtod(last.c_str(), &end);
      if (!last.empty() && *end == '\0' && t > 0 && std::isfinite(t)) {
        timeout = t;
        text = text.substr(0, space);
      }
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    if (text.empty()) {
      world.log().info("usage: waitfor TEXT [SECONDS]");
      return;
    }
    wait_.kind = Wait::Text;
    // An earlier wait that timed out has left scanned_ past the buffered lines; this one must look
    // at them afresh.
    scanned_ = 0;
    wait_.world = target;
    wait_.text = text;
    wait_.timeout = timeout;
    // Capped so the conversion to clock ticks cannot overflow (a longer wait is a wait forever).
    constexpr double kLongest = 1e7;
    wait_.deadline = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(std::min(timeout, kLongest)));
    return;
  }
  world.service<Console>().execute(line);
}

}  // namespace rf
