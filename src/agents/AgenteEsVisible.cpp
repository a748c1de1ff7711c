/*
 * Looks up the Agente on the hierarchy's root once, then switches its isVisible flag from the
 * renderer's visibility callbacks.
 */
#include "agents/AgenteEsVisible.hpp"

#include "agents/Agente.hpp"

namespace rf {

void AgenteEsVisible::Awake() { agente = transform().root().gameObject().getComponent<Agente>(); }

void AgenteEsVisible::OnBecameVisible() {
  if (Agente* a = agente.get()) a->isVisible = true;
}

void AgenteEsVisible::OnBecameInvisible() {
  if (Agente* a = agente.get()) a->isVisible = false;
}

}  // namespace rf
