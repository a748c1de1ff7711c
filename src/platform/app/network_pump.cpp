// The helper thread that answers the network between frames; see network_pump.hpp.
#include "platform/app/network_pump.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace rf {

// thread_ is the last member declared, so the mutex, flags and eventfd exist before run() starts
// using them.
NetworkPump::NetworkPump(std::function<void()> service)
    : service_(std::move(service)), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), thread_([this] { run(); }) {}

// The helper may be waiting on changed_ or asleep in poll, so both are woken. The eventfd is
// closed only after the join, since the helper polls it.
NetworkPump::~NetworkPump() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    open_ = false;
  }
  changed_.notify_all();
  wake();
  thread_.join();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

// The eventfd stays readable until read, so a wake sent just before the helper enters poll is not
// lost.
void NetworkPump::wake() const {
  const std::uint64_t one = 1;
  if (wakeFd_ >= 0) [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

void NetworkPump::open(std::span<const int> watched) {
  {
    std::lock_guard lock(mutex_);
    watched_.assign(watched.begin(), watched.end());
    open_ = true;
  }
  changed_.notify_all();
}

// If the helper has not yet reacted to open(), inside_ is false and this returns at once; the
// leftover wake then only costs the next round one empty pass. Waiting releases the mutex, which
// the helper needs to leave its loop.
void NetworkPump::close() {
  std::unique_lock lock(mutex_);
  if (!open_) return;
  open_ = false;
  wake();
  changed_.wait(lock, [this] { return !inside_; });
}

unsigned long NetworkPump::services() const {
  std::lock_guard lock(mutex_);
  return services_;
}

void NetworkPump::run() {
  std::vector<pollfd> polled;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return open_ || quit_; });
    if (quit_) return;
    inside_ = true;
    polled.clear();
    polled.push_back({wakeFd_, POLLIN, 0});
    for (int fd : watched_)
      if (fd >= 0) polled.push_back({fd, POLLIN, 0});
    while (open_) {
      lock.unlock();
      const int n = ::poll(polled.data(), polled.size(), -1);
      bool arrived = false;
      if (n > 0) {
        if (polled[0].revents) {
          std::uint64_t count;
          [[maybe_unused]] auto r = ::read(wakeFd_, &count, sizeof count);
        }
        // Entry 0 is the wake descriptor and does not count as an arrival.
        for (std::size_t i = 1; i < polled.size(); ++i) arrived = arrived || polled[i].revents != 0;
      }
      lock.lock();
      // close() may have come while it slept: the transports are the caller's again.
      if (!open_ || !arrived) continue;
      // Run unlocked, so the mutex is not held for as long as the service takes.
      lock.unlock();
      service_();
      lock.lock();
      ++services_;
    }
    inside_ = false;
    changed_.notify_all();
  }
}

}  // namespace rf
