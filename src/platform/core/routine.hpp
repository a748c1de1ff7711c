// Timed routines: C++20 coroutines owned by a component and resumed by the world at one
// point of the frame. A routine waits with
//   co_await WaitForSeconds{1};          // scaled game time
//   co_await WaitForSecondsRealtime{1};  // unscaled ("real") time
//   co_await NextFrame{};                // the next frame
//   co_await EndOfFrame{};               // after this frame's render
//   co_await WaitUntil{[&] { return ready; }};
//   co_await StartCoroutine(other());    // until another routine ends
// It ends when it returns, when StopCoroutine/StopAllCoroutines names it, or when its
// component is destroyed or its object deactivated.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace rf {

struct RoutineWait {
  enum class Kind { None, Frame, Seconds, Realtime, Until, EndOfFrame, Routine };
  Kind kind = Kind::None;
  double duration = 0;   // as asked, for Seconds/Realtime
  double until = 0;      // absolute, filled in by the scheduler
  bool resolved = false; // `until` has been computed
  std::uint64_t frame = 0;  // Frame waits resume on a later frame than this
  std::function<bool()> predicate;
  std::uint64_t child = 0;  // Routine waits: the routine waited for
};

class Routine {
public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

private:
  Handle handle_;
};

namespace detail {
template <RoutineWait::Kind K>
struct SimpleAwait {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{};
    h.promise().wait.kind = K;
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame : detail::SimpleAwait<RoutineWait::Kind::Frame> {};
struct EndOfFrame : detail::SimpleAwait<RoutineWait::Kind::EndOfFrame> {};

struct WaitForSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{RoutineWait::Kind::Seconds, seconds};
  }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{RoutineWait::Kind::Realtime, seconds};
  }
  void await_resume() const noexcept {}
};

// WaitUntil and WaitWhile have constructors on purpose: g++ 12 materialises an aggregate awaiter
// twice in the coroutine frame and destroys both, which frees a heap-held predicate twice.
// The same compiler destroys twice what a lambda written inside a co_await expression captures by
// value when that has a destructor (a string, a Ref): build such a condition on the line before,
//   auto listo = [objetivo] { return !objetivo; };
//   co_await WaitUntil{listo};
// (capturing references, pointers and numbers inside the co_await is fine).
struct WaitUntil {
  WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h) {
    h.promise().wait = RoutineWait{};
    h.promise().wait.kind = RoutineWait::Kind::Until;
    h.promise().wait.predicate = std::move(predicate);
  }
  void await_resume() const noexcept {}
};

struct WaitWhile {
  WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate(); }
  void await_suspend(Routine::Handle h) {
    h.promise().wait = RoutineWait{};
    h.promise().wait.kind = RoutineWait::Kind::Until;
    h.promise().wait.predicate = [p = std::move(predicate)] { return !p(); };
  }
  void await_resume() const noexcept {}
};

// Names a started routine; awaiting it waits for its end. Id 0 is "none".
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool await_ready() const noexcept { return id == 0; }
  void await_suspend(Routine::Handle h) const {
    h.promise().wait = RoutineWait{};
    h.promise().wait.kind = RoutineWait::Kind::Routine;
    h.promise().wait.child = id;
  }
  void await_resume() const noexcept {}
};

}  // namespace rf
