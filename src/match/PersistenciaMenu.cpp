/*
 * The first Awake makes the world's root objects persistent; a later copy's Awake destroys the
 * fresh ones.
 */
#include "match/PersistenciaMenu.hpp"

#include "platform/core/world.hpp"

namespace rf {

void PersistenciaMenu::Awake() {
  Ref<PersistenciaMenu>& instancia = Instance(world());
  const std::vector<GameObject*> raices = world().roots();
  if (instancia && instancia.get() != this) {
    // Roots already marked persistent belong to the first load and are spared.
    for (GameObject* r : raices)
      if (!r->persistent()) world().destroyImmediate(r);
    return;
  }
  instancia = this;
  for (GameObject* r : raices) world().dontDestroyOnLoad(*r);
}

}  // namespace rf
