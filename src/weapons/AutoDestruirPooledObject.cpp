/*
 * Counts down from the moment its object is enabled, then hands the object back to the pool.
 */
#include "weapons/AutoDestruirPooledObject.hpp"

#include "platform/core/world.hpp"
#include "weapons/PoolManager.hpp"

namespace rf {

void AutoDestruirPooledObject::describe(TypeBuilder<AutoDestruirPooledObject>& b) {
  b.field("tiempoDestruir", &AutoDestruirPooledObject::tiempoDestruir);
}

void AutoDestruirPooledObject::Awake() { poolManager = PoolManager::De(world()); }

void AutoDestruirPooledObject::OnEnable() { StartCoroutine(Devolver()); }

Routine AutoDestruirPooledObject::Devolver() {
  co_await WaitForSeconds{tiempoDestruir};
  if (!poolManager) poolManager = PoolManager::De(world());
  // The object's own name is the pool key, so a renamed object would be returned under the new
  // name.
  if (PoolManager* pool = poolManager.get()) pool->ReturnPooledObject(gameObject().name(), &gameObject());
}

}  // namespace rf
