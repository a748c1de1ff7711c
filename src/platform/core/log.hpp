// The engine log of one world: one line per event, "[peer K t=SECONDS] text". Lines go to the
// process's sink (standard output, a file) and to listeners (the console's `waitfor`, tests).
#pragma once

#include "platform/core/event.hpp"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rf {

// Where finished lines go; shared by the worlds of a process (writes are whole lines).
class LogSink {
public:
  virtual ~LogSink() = default;
  virtual void write(std::string_view line) = 0;
};

class StdoutSink : public LogSink {
public:
  void write(std::string_view line) override;
};

class FileSink : public LogSink {
public:
  explicit FileSink(const std::string& path);
  ~FileSink() override;
  bool ok() const { return file_ != nullptr; }
  void write(std::string_view line) override;

private:
  std::FILE* file_ = nullptr;
};

// Fans out to several sinks.
class TeeSink : public LogSink {
public:
  void add(std::shared_ptr<LogSink> s) { sinks_.push_back(std::move(s)); }
  void write(std::string_view line) override {
    for (auto& s : sinks_) s->write(line);
  }

private:
  std::vector<std::shared_ptr<LogSink>> sinks_;
};

class Log {
public:
  Log(int peer, std::function<double()> clock) : peer_(peer), clock_(std::move(clock)) {}
  void setSink(std::shared_ptr<LogSink> sink) { sink_ = std::move(sink); }
  void setPeer(int peer) { peer_ = peer; }
  int peer() const { return peer_; }

  void info(std::string_view text);
  void warning(std::string_view text) { info(std::string("warning: ").append(text)); }
  void error(std::string_view text) { info(std::string("error: ").append(text)); }

  // Every line, formatted, as it is written.
  Event<const std::string&> lineWritten;

private:
  int peer_;
  std::function<double()> clock_;
  std::shared_ptr<LogSink> sink_;
};

}  // namespace rf
