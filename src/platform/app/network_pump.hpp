// NetworkPump: answers the network while a window draws.
//
// A world reads the network once per frame, at its start. A window's draw (a software GL driver
// takes tens of milliseconds) and the wait after it lie between one frame's send and the next
// frame's receive, so every acknowledgement and ping the peer sent back waited out the whole draw
// and the round trip grew to a frame or more. While the pump is open, a helper thread sleeps on
// the watched descriptors and, whenever one turns readable, runs `service` (each world's
// transport reads and answers what arrived; the messages still reach the game at the next
// frame's receive).
//
// Contract:
// - `service` runs only on the helper thread, only between open() and the return of close(),
//   and never while the caller is inside open() or close().
// - close() returns once `service` is not running and will not run again before the next open();
//   the caller then owns the transports again.
// - Nothing readable, nothing runs: every wait is a sleep in the kernel.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace rf {

class NetworkPump {
public:
  explicit NetworkPump(std::function<void()> service);
  ~NetworkPump();
  NetworkPump(const NetworkPump&) = delete;
  NetworkPump& operator=(const NetworkPump&) = delete;

  void open(std::span<const int> watched);
  void close();
  // Times `service` ran (for tests and the frame's own accounting).
  unsigned long services() const;

private:
  void run();
  void wake() const;

  std::function<void()> service_;
  int wakeFd_ = -1;  // an eventfd that ends the helper's sleep
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> watched_;
  bool open_ = false;
  bool inside_ = false;  // the helper is between its sleeps with the pump open
  bool quit_ = false;
  unsigned long services_ = 0;
  std::thread thread_;
};

}  // namespace rf
