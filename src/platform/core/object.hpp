// Base of everything a world owns (game objects and components), and Ref<T>: a stored
// reference that reads as null once its target is destroyed, instead of dangling.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace rf {

class Object;

// Shared between an object and every Ref to it; the world clears `target` on destruction.
struct ObjectHandle {
  Object* target = nullptr;
};

class Object {
public:
  Object() : handle_(std::make_shared<ObjectHandle>(ObjectHandle{this})) {}
  virtual ~Object() { handle_->target = nullptr; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::shared_ptr<ObjectHandle>& handle() const { return handle_; }
  // True from the moment the world tears the object down (its destroy callbacks have run).
  bool destroyed() const { return handle_->target == nullptr; }

protected:
  void markDestroyed() { handle_->target = nullptr; }
  friend class World;

private:
  std::shared_ptr<ObjectHandle> handle_;
};

// Thrown by Ref::operator-> on a gone target; the frame loop catches and logs it, like any
// exception escaping a callback, so a stale reference costs one callback, not the process.
class MissingReference : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const {
    return handle_ && handle_->target ? static_cast<T*>(handle_->target) : nullptr;
  }
  T* operator->() const {
    T* p = get();
    if (!p) throw MissingReference("reference to a missing or destroyed object");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return handle_ && handle_->target; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() { handle_.reset(); }

private:
  std::shared_ptr<ObjectHandle> handle_;
};

}  // namespace rf
