// The listeners of one widget action (a click, a value change): calls bound in scene data, run
// first and in order, then listeners added by code. An exception from one of them is logged
// and the others still run. Copying an action (as instantiation does) copies only the calls
// bound in data; code listeners stay with the widget that added them.
#pragma once

#include "platform/core/event.hpp"
#include "platform/ui/ui_call.hpp"

#include <exception>
#include <vector>

namespace rf {

// Logs an exception escaping a listener of `owner`'s action (defined with the calls).
void reportUiActionError(const Component& owner, std::exception_ptr e);

template <class... Args>
class UiAction {
public:
  using Handler = std::function<void(Args...)>;

  UiAction() = default;
  UiAction(const UiAction& o) : calls_(o.calls_) {}
  UiAction& operator=(const UiAction& o) {
    calls_ = o.calls_;
    return *this;
  }

  SubscriptionId addListener(Handler fn) { return listeners_.subscribe(wrap(std::move(fn))); }
  // Dropped once `owner` is destroyed.
  SubscriptionId addListener(const Object* owner, Handler fn) {
    return listeners_.subscribe(owner, wrap(std::move(fn)));
  }
  void removeListener(SubscriptionId id) { listeners_.unsubscribe(id); }
  // Removes the listeners added by code; the calls bound in data stay.
  void removeAllListeners() { listeners_.clear(); }
  bool hasListeners() const { return listeners_.hasSubscribers() || !calls_.empty(); }

  std::vector<UiCall>& persistentCalls() { return calls_; }
  const std::vector<UiCall>& persistentCalls() const { return calls_; }

  // `owner` is the widget raising the action (for its world and for messages).
  void invoke(const Component& owner, Args... args) {
    UiValue value = toValue(args...);
    const std::vector<UiCall> calls = calls_;  // a call may rebind the widget
    for (const UiCall& c : calls) {
      try {
        runUiCall(owner.world(), c, value);
      } catch (...) {
        reportUiActionError(owner, std::current_exception());
      }
    }
    std::vector<std::exception_ptr> errors;
    auto* previous = errors_;
    errors_ = &errors;
    listeners_.raise(args...);
    errors_ = previous;
    for (auto& e : errors) reportUiActionError(owner, e);
  }

private:
  static UiValue toValue() { return {}; }
  template <class A>
  static UiValue toValue(const A& a) { return UiValue(a); }

  Handler wrap(Handler fn) {
    return [this, fn = std::move(fn)](Args... a) {
      try {
        fn(a...);
      } catch (...) {
        if (!errors_) throw;
        errors_->push_back(std::current_exception());
      }
    };
  }

  std::vector<UiCall> calls_;
  Event<Args...> listeners_;
  std::vector<std::exception_ptr>* errors_ = nullptr;  // set while listeners run
};

template <class... Args>
struct FieldCodec<UiAction<Args...>> {
  using T = UiAction<Args...>;
  static std::string typeName() { return "list of UI calls"; }
  static void read(T& out, const Json& j, FieldContext& ctx) {
    if (!j.is_array()) throw DataError("expected a list of calls, got " + j.dump());
    auto& calls = out.persistentCalls();
    calls.clear();
    calls.resize(j.size());  // sized first: deferred references keep element addresses
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        readUiCall(calls[i], j[i], ctx, UiKindOf<Args...>::value);
      } catch (const DataError& e) {
        throw DataError("call " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  static T remap(const T& v, const CloneMap& map) {
    T r;
    r.persistentCalls() = v.persistentCalls();
    for (UiCall& c : r.persistentCalls()) c.target = FieldCodec<Ref<GameObject>>::remap(c.target, map);
    return r;
  }
};

}  // namespace rf
