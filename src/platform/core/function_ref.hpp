// FunctionRef: a callable passed down a call and called before the call returns, without the
// heap call a std::function may make to hold it. It refers to the callable, so it must not be
// kept past the call it was handed to.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace rf {

template <class Signature>
class FunctionRef;

template <class R, class... A>
class FunctionRef<R(A...)> {
public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FunctionRef>>>
  FunctionRef(F&& f)  // NOLINT: converts from any callable, as std::function does
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, A... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...); }) {}

  R operator()(A... a) const { return call_(object_, std::forward<A>(a)...); }

private:
  void* object_;
  R (*call_)(void*, A...);
};

}  // namespace rf
