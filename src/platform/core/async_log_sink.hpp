// A log sink that never blocks the game: lines wait in a bounded queue that a thread of its own
// writes to the real sink. A reader that stops reading (a full pipe) costs lines, never frames:
// past the bound lines are dropped, and the next line written says how many.
#pragma once

#include "platform/core/log.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

namespace rf {

class AsyncLogSink : public LogSink {
public:
  // `nombre` names the target in the dropped-lines note ("standard output").
  AsyncLogSink(std::shared_ptr<LogSink> target, std::string nombre, std::size_t capacity = 4096);
  // Writes what is still queued, waiting for the target at most `drainLimit`; a target that is
  // still stuck then is left behind (the process is ending).
  ~AsyncLogSink() override;
  AsyncLogSink(const AsyncLogSink&) = delete;
  AsyncLogSink& operator=(const AsyncLogSink&) = delete;

  void write(std::string_view line) override;
  // Lines dropped so far, reported or not.
  std::size_t dropped() const;
  // Waits until every queued line has reached the target, or `limit` passes; true when drained.
  bool flush(std::chrono::milliseconds limit) const;

  std::chrono::milliseconds drainLimit{3000};

private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread escritor_;
};

}  // namespace rf
