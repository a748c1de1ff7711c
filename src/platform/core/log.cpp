#include "platform/core/log.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace rf {

// Straight to the descriptor, one write per line: a writer blocked on a full pipe holds no
// stdio lock that the rest of the process (its exit included) would wait for.
void StdoutSink::write(std::string_view line) {
  std::string buf(line);
  buf.push_back('\n');
  for (std::size_t hecho = 0; hecho < buf.size();) {
    const ssize_t n = ::write(STDOUT_FILENO, buf.data() + hecho, buf.size() - hecho);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed or broken output loses the line, nothing else
    hecho += static_cast<std::size_t>(n);
  }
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
