// The family of components that keep one shared instance per world across scene loads: the
// first to start becomes `Instance` and survives loads; a later copy (from loading "menu"
// again) destroys its own object.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/per_world.hpp"
#include "platform/core/world.hpp"

namespace rf {

template <class T>
class SingletonPersistente : public Component {
public:
  static inline PerWorld<Ref<T>> Instance;

  void Start() override {
    Ref<T>& instancia = Instance(world());
    T* self = static_cast<T*>(this);
    if (!instancia) {
      instancia = self;
      world().dontDestroyOnLoad(gameObject());
      AlQuedarseComoInstancia();
    } else if (instancia.get() != self) {
      world().destroy(&gameObject());
    }
  }

protected:
  // The extra step of the first instance, run once when it starts.
  virtual void AlQuedarseComoInstancia() {}
};

}  // namespace rf
