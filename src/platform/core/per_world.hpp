// PerWorld<T>: what a component class declares static (an `Instance` singleton, a class-wide
// event, a flag) stored once per world, so peers sharing a process never see each other's.
//
//   static inline PerWorld<Ref<ControladorJuego>> Instance;
//   Instance(world()) = this;
#pragma once

#include <any>
#include <memory>
#include <unordered_map>

namespace rf {

class World;

// The per-world store behind PerWorld; keyed by the address of the declaring PerWorld.
class WorldStatics {
public:
  template <class T>
  T& get(const void* key) {
    auto it = slots_.find(key);
    if (it == slots_.end()) it = slots_.emplace(key, std::make_unique<Slot<T>>()).first;
    return static_cast<Slot<T>*>(it->second.get())->value;
  }
  void clear() { slots_.clear(); }

private:
  struct SlotBase {
    virtual ~SlotBase() = default;
  };
  template <class T>
  struct Slot : SlotBase {
    T value{};
  };
  std::unordered_map<const void*, std::unique_ptr<SlotBase>> slots_;
};

WorldStatics& worldStatics(World& world);

template <class T>
class PerWorld {
public:
  T& operator()(World& world) const { return worldStatics(world).get<T>(this); }
};

}  // namespace rf
