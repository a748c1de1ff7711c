// A seeded simulator of a bad network link (loss, delay with jitter, duplication, reordering)
// that a transport applies to what it receives.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace rf::net {

struct FaultSettings {
  float lossPercent = 0;       // chance a datagram is dropped
  float delayMs = 0;           // added to every datagram
  float jitterMs = 0;          // delay varies uniformly within ±jitter (never below 0)
  float duplicatePercent = 0;  // chance a second copy arrives too
  float reorderPercent = 0;    // chance a datagram is held back behind later ones
  std::uint64_t seed = 1;      // the same seed and traffic give the same faults

  bool active() const {
    return lossPercent > 0 || delayMs > 0 || jitterMs > 0 || duplicatePercent > 0 ||
           reorderPercent > 0;
  }
  // The longest a datagram may be held, for stretching timeouts.
  float worstDelayMs() const { return delayMs + jitterMs; }
  // "loss=20 delay=100 jitter=50 dup=5 reorder=2 seed=7"; keys may be left out ("off" = all zero).
  static std::optional<FaultSettings> parse(std::string_view text, std::string& error);
  std::string text() const;
  friend bool operator==(const FaultSettings&, const FaultSettings&) = default;
};

// Where a datagram goes: lost (copies 0), on time (1) or twice (2), each copy with its due time.
struct Fate {
  int copies = 0;
  std::uint64_t dueMs[2] = {0, 0};
};

class FaultSimulator {
public:
  explicit FaultSimulator(const FaultSettings& settings = {}) { configure(settings); }

  void configure(const FaultSettings& settings);
  const FaultSettings& settings() const { return settings_; }
  bool active() const { return settings_.active(); }

  // The fate of one datagram that arrives at nowMs.
  Fate decide(std::uint64_t nowMs);
  // For a link that repairs losses itself: each loss costs one more retransmission delay.
  std::uint64_t repairedDue(std::uint64_t nowMs);

private:
  std::uint64_t next();
  double uniform();  // [0, 1)
  bool chance(float percent);
  std::uint64_t delayed(std::uint64_t nowMs);

  FaultSettings settings_;
  std::uint64_t state_ = 1;
};

// Items held until their due time; equal due times leave in the order they were pushed.
template <typename T>
class DelayQueue {
public:
  void push(std::uint64_t dueMs, T item) { items_.emplace(Key{dueMs, seq_++}, std::move(item)); }
  std::optional<T> popDue(std::uint64_t nowMs) {
    if (items_.empty() || items_.begin()->first.due > nowMs) return std::nullopt;
    T item = std::move(items_.begin()->second);
    items_.erase(items_.begin());
    return item;
  }
  std::size_t dueCount(std::uint64_t nowMs) const {
    std::size_t n = 0;
    for (auto it = items_.begin(); it != items_.end() && it->first.due <= nowMs; ++it) ++n;
    return n;
  }
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  void clear() { items_.clear(); }
  template <typename Pred>
  void eraseIf(Pred pred) {
    for (auto it = items_.begin(); it != items_.end();) it = pred(it->second) ? items_.erase(it) : ++it;
  }

private:
  struct Key {
    std::uint64_t due, seq;
    bool operator<(const Key& o) const { return due != o.due ? due < o.due : seq < o.seq; }
  };
  std::map<Key, T> items_;
  std::uint64_t seq_ = 0;
};

}  // namespace rf::net
