// Multicast events: subscribe, unsubscribe and raise, correct when a handler subscribes or
// unsubscribes (itself or others) while the event is being raised, and when a subscriber
// bound to an object is destroyed.
#pragma once

#include "platform/core/object.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace rf {

using SubscriptionId = std::uint64_t;

template <class... Args>
class Event {
public:
  using Handler = std::function<void(Args...)>;

  SubscriptionId subscribe(Handler fn) { return add(std::move(fn), nullptr); }
  // The handler is skipped (and dropped) once `owner` is destroyed.
  SubscriptionId subscribe(const Object* owner, Handler fn) {
    return add(std::move(fn), owner ? owner->handle() : nullptr);
  }
  void unsubscribe(SubscriptionId id) {
    for (auto& s : slots_)
      if (s.id == id) s.removed = true;
    compact();
  }
  void unsubscribeAll(const Object* owner) {
    if (!owner) return;
    for (auto& s : slots_)
      if (s.owner && s.owner == owner->handle()) s.removed = true;
    compact();
  }
  void clear() {
    for (auto& s : slots_) s.removed = true;
    compact();
  }
  bool hasSubscribers() const {
    for (auto& s : slots_)
      if (live(s)) return true;
    return false;
  }

  // Handlers added while raising are not called by this raise. An exception escaping a handler
  // ends the raise and reaches the caller.
  void raise(Args... args) { raiseWith(nullptr, args...); }
  // The same, except that an exception escaping one handler goes to `onError` and the next
  // handler still runs (for engine events every listener must hear).
  void raiseGuarded(const std::function<void(std::exception_ptr)>& onError, Args... args) {
    raiseWith(&onError, args...);
  }

private:
  struct Slot {
    SubscriptionId id;
    Handler fn;
    std::shared_ptr<ObjectHandle> owner;  // null: not bound to an object
    bool removed = false;
  };
  void raiseWith(const std::function<void(std::exception_ptr)>* onError, Args... args) {
    ++depth_;
    struct Guard {
      Event* e;
      ~Guard() {
        if (--e->depth_ == 0) e->compact();
      }
    } guard{this};
    const std::size_t n = slots_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (!live(slots_[i])) continue;
      Handler fn = slots_[i].fn;  // a copy: the handler may unsubscribe itself
      if (!onError) {
        fn(args...);
        continue;
      }
      try {
        fn(args...);
      } catch (...) {
        (*onError)(std::current_exception());
      }
    }
  }
  static bool live(const Slot& s) { return !s.removed && (!s.owner || s.owner->target); }
  SubscriptionId add(Handler fn, std::shared_ptr<ObjectHandle> owner) {
    slots_.push_back(Slot{++lastId_, std::move(fn), std::move(owner)});
    return lastId_;
  }
  void compact() {
    if (depth_ > 0) return;
    std::erase_if(slots_, [](const Slot& s) { return !live(s); });
  }

  std::vector<Slot> slots_;
  SubscriptionId lastId_ = 0;
  int depth_ = 0;
};

}  // namespace rf
