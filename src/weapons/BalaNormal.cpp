/*
 * Moves a pooled bullet towards posicionFinal frame by frame and returns it on arrival, while its
 * trigger may take a near-miss sound from the same pool. Whoever takes the bullet out must set
 * posicionFinal, and idEmisor if its trigger is on.
 */
#include "weapons/BalaNormal.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "weapons/ControladorArmas.hpp"
#include "weapons/PoolManager.hpp"

namespace rf {

void BalaNormal::describe(TypeBuilder<BalaNormal>& b) {
  b.field("nombre", &BalaNormal::nombre).field("velocidad", &BalaNormal::velocidad);
}

void BalaNormal::Start() { poolManager = PoolManager::De(world()); }

void BalaNormal::Update() {
  // moveTowards does not overshoot: at 180 per second a 0.02 s frame moves 3.6, or less when the
  // end is nearer.
  const Vec3 p = math::moveTowards(transform().position(), posicionFinal, velocidad * world().time().deltaTime);
  transform().setPosition(p);
  if (math::distance(p, posicionFinal) >= kLlegada) return;
  if (!poolManager) poolManager = PoolManager::De(world());
  if (PoolManager* pool = poolManager.get()) pool->ReturnPooledObject(nombre, &gameObject());
}

void BalaNormal::OnTriggerEnter(Collider& otro) {
  if (math::distance(transform().position(), posicionFinal) <= kDistanciaSilbido) return;
  // Only the player it passes hears it: another peer's copy of that player is no listener.
  const ControladorArmas* armas = otro.gameObject().getComponentInParent<ControladorArmas>();
  if (!armas || !armas->isLocalPlayer() || armas->netId() == idEmisor) return;
  if (!poolManager) poolManager = PoolManager::De(world());
  if (PoolManager* pool = poolManager.get())
    if (GameObject* s = pool->GetPooledObject("SonidoBalaPasoCerca")) s->transform().setPosition(transform().position());
}

}  // namespace rf
