// Ctrl-C and SIGTERM as a request to quit: the first one is noted for the frame loop to end the
// run cleanly; a second one, while that is under way, ends the process at once.
#pragma once

namespace rf {

class StopSignals {
public:
  StopSignals();   // takes SIGINT and SIGTERM
  ~StopSignals();  // gives them back as they were
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal received, 0 for none.
  int received() const;
  static const char* name(int sig);
};

}  // namespace rf
