// Base of every behaviour attached to a game object. The world calls, per object:
//   Awake (first activation) -> OnEnable -> Start (once, before the first Update, only while
//   enabled) -> Update / LateUpdate / FixedUpdate (while enabled and active) -> OnDisable ->
//   OnDestroy.
// Disabling stops only the frame, late-frame and physics-step callbacks.
#pragma once

#include "platform/core/component_type.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace rf {

class World;
class Collider;               // physics
struct Collision;             // physics: a contact between two solid colliders
struct ControllerColliderHit; // physics: a character controller touching a collider

class Component : public Object {
public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  World& world() const { return owner_->world(); }
  const ComponentType& type() const { return *type_; }
  const std::string& name() const { return owner_->name(); }

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy() && owner_->live_; }
  bool started() const { return started_; }
  // Off: Update, LateUpdate and FixedUpdate are not called, with no other callback and nothing
  // else changed; for a component that has nothing to do for long stretches, switched back on by
  // the event that gives it work.
  void setUpdating(bool on);
  bool updating() const { return updating_; }

  template <class T>
  T* getComponent() const { return owner_->getComponent<T>(); }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    return owner_->getComponentInChildren<T>(includeInactive);
  }
  template <class T>
  T* getComponentInParent() const { return owner_->getComponentInParent<T>(); }

  // Lifecycle callbacks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
  // Contacts; delivered to both objects' components (and a collider's rigid-body root).
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnControllerColliderHit(const ControllerColliderHit&) {}
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}

  // Timed routines. Starting one on an inactive object is refused (logged) and yields handle 0.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  // Calls scheduled by method, on scaled time. They survive disabling and deactivation and
  // end with the component.
  template <class T>
  void Invoke(void (T::*method)(), float delay) { schedule(method, delay, -1.0f); }
  template <class T>
  void InvokeRepeating(void (T::*method)(), float delay, float repeatRate) {
    schedule(method, delay, repeatRate);
  }
  template <class T>
  void CancelInvoke(void (T::*method)()) { cancelScheduled(keyOf(method)); }
  void CancelInvoke() { cancelScheduled({}); }
  template <class T>
  bool IsInvoking(void (T::*method)()) const { return isScheduled(keyOf(method)); }

private:
  friend class World;
  friend class GameObject;
  friend class SceneLoader;
  template <class T>
  static std::string keyOf(void (T::*method)()) {
    std::string key(sizeof method, '\0');
    std::memcpy(key.data(), &method, sizeof method);
    return key;
  }
  template <class T>
  void schedule(void (T::*method)(), float delay, float repeat) {
    T* self = static_cast<T*>(this);
    scheduleCall(keyOf(method), [self, method] { (self->*method)(); }, delay, repeat);
  }
  void scheduleCall(std::string key, std::function<void()> fn, float delay, float repeat);
  void cancelScheduled(const std::string& key);  // empty key: all of this component's
  bool isScheduled(const std::string& key) const;

  GameObject* owner_ = nullptr;
  const ComponentType* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool started_ = false;
  bool startQueued_ = false;
  bool dead_ = false;
  bool destroyRequested_ = false;  // a deferred destroy is pending: it must not start
  bool updating_ = true;
  bool listed_ = false;            // in the world's lists of running updaters
  std::uint64_t seq_ = 0;        // creation order, for deterministic frame order
  int routineCount_ = 0;         // running routines, so deactivation can skip the scan
};

namespace detail {
template <class T>
concept PlainComponent = requires(Component* c) { static_cast<T*>(c); };

// Whether the components of each class are a T, learnt from the first dynamic_cast of one: a
// class's components are all of the class it names, so one answer holds for all of them.
template <class T>
struct IsA {
  enum : std::uint8_t { kUnknown = 0, kYes = 1, kNo = 2 };
  static constexpr std::uint32_t kClasses = 2048;  // classes beyond it are cast each time
  static inline std::atomic<std::uint8_t> known[kClasses] = {};
  static std::uint8_t get(std::uint32_t id) {
    return id < kClasses ? known[id].load(std::memory_order_relaxed) : std::uint8_t{kUnknown};
  }
  static void learn(std::uint32_t id, bool yes) {
    if (id != 0 && id < kClasses) known[id].store(yes ? kYes : kNo, std::memory_order_relaxed);
  }
};
}  // namespace detail

template <class T>
T* GameObject::liveAs(std::uint32_t typeId, Component* c) {
  if constexpr (detail::PlainComponent<T>) {
    using Known = detail::IsA<T>;
    const std::uint8_t k = Known::get(typeId);
    if (k == Known::kNo || c->dead_) return nullptr;
    if (k == Known::kYes) return static_cast<T*>(c);
    T* t = dynamic_cast<T*>(c);
    Known::learn(typeId, t != nullptr);
    return t;
  } else {
    return c->dead_ ? nullptr : dynamic_cast<T*>(c);
  }
}

template <class T>
T* GameObject::addComponent() {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>();
  c->type_ = &ComponentType::of<T>();
  return static_cast<T*>(attachComponent(std::move(c)));
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && live_) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (Transform* ch : transform_.children())
    if (auto* t = ch->gameObject().getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_ && live_) return out;
  for (auto* t : getComponents<T>()) out.push_back(t);
  for (Transform* ch : transform_.children())
    for (auto* t : ch->gameObject().getComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (auto* c = t->gameObject().getComponent<T>()) return c;
  return nullptr;
}

}  // namespace rf
