#include "platform/app/stop_signals.hpp"

#include <unistd.h>

#include <csignal>
#include <ctime>

namespace rf {

namespace {

volatile std::sig_atomic_t recibida = 0;
timespec primera{};
struct sigaction anteriorInt{}, anteriorTerm{};

// A wrapper that passes a signal on to its child and to the child's group (timeout(1) does)
// delivers one press twice within microseconds: that is still the first one.
constexpr long kMismaPulsacionNs = 200'000'000;

extern "C" void alRecibir(int sig) {
  timespec ahora{};
  ::clock_gettime(CLOCK_MONOTONIC, &ahora);  // async-signal-safe
  if (recibida == 0) {
    primera = ahora;
    recibida = sig;
    return;
  }
  const long ns = (ahora.tv_sec - primera.tv_sec) * 1'000'000'000L + (ahora.tv_nsec - primera.tv_nsec);
  if (ns >= kMismaPulsacionNs) ::_exit(128 + sig);  // the second one: no more waiting
}

}  // namespace

StopSignals::StopSignals() {
  recibida = 0;
  struct sigaction sa{};
  sa.sa_handler = alRecibir;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, &anteriorInt);
  ::sigaction(SIGTERM, &sa, &anteriorTerm);
}

StopSignals::~StopSignals() {
  ::sigaction(SIGINT, &anteriorInt, nullptr);
  ::sigaction(SIGTERM, &anteriorTerm, nullptr);
}

int StopSignals::received() const { return recibida; }

const char* StopSignals::name(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "signal";
  }
}

}  // namespace rf
