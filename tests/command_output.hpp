// Runs a shell command (the program under test) and collects its exit status and output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace rf::testing_support {

struct CommandOutput {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // standard output and whatever the command redirects into it
  bool has(const std::string& text) const { return out.find(text) != std::string::npos; }
};

// Reads a started command to its end and closes it.
inline int finishCommand(FILE* p, std::string& out) {
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int st = ::pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

inline CommandOutput runCommand(const std::string& cmd) {
  CommandOutput r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  r.status = finishCommand(p, r.out);
  return r;
}

}  // namespace rf::testing_support
