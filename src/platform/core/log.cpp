#include "platform/core/log.hpp"

#include <cstdio>

namespace rf {

void StdoutSink::write(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

FileSink::FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}
FileSink::~FileSink() {
  if (file_) std::fclose(file_);
}
void FileSink::write(std::string_view line) {
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void Log::info(std::string_view text) {
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "[peer %d t=%.2f] ", peer_, clock_ ? clock_() : 0.0);
  std::string line = prefix;
  line.append(text);
  if (sink_) sink_->write(line);
  lineWritten.raise(line);
}

}  // namespace rf
