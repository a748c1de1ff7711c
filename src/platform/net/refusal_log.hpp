// What the server refused from each connection: the first refusal of each kind is logged in full,
// the rest as one line a second with their count, and a connection that keeps sending what is
// refused at a rate no honest client reaches is to be closed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace rf::net {

class RefusalLog {
public:
  using LogFn = std::function<void(const std::string&)>;
  // An honest client is refused now and then (a command on an object just handed away, a Ready
  // for a scene the server has left); a flood is far above this.
  static constexpr int kMaxPerSecond = 100;

  explicit RefusalLog(LogFn log) : log_(std::move(log)) {}

  // Counts one refusal; false when the connection is past kMaxPerSecond and must be closed.
  bool refuse(std::uint32_t connection, const std::string& kind, const std::string& line, std::uint64_t nowMs);
  // Writes the summaries whose second is over.
  void tick(std::uint64_t nowMs);
  // The connection is gone: what it had held back is said now.
  void forget(std::uint32_t connection);
  void clear() { peers_.clear(); }

private:
  struct Kind {
    bool logged = false;
    std::uint64_t held = 0;  // refused since the last line
  };
  struct Peer {
    std::map<std::string, Kind> kinds;
    std::uint64_t windowStartMs = 0;
    int inWindow = 0;
  };
  void summarise(std::uint32_t connection, Peer& peer);

  LogFn log_;
  std::map<std::uint32_t, Peer> peers_;
};

}  // namespace rf::net
