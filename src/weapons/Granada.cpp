/*
 * Runs a pooled grenade from contact to blast. OnEnable readies the copy, the first counting
 * collision starts Mecha, and Explotar freezes and hides it, sets off the explosion and hands it
 * back to the pool. A grenade that touches nothing that counts does not explode.
 */
#include "weapons/Granada.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/rigidbody.hpp"
#include "weapons/Explosion.hpp"
#include "weapons/PoolManager.hpp"

namespace rf {

void Granada::describe(TypeBuilder<Granada>& b) {
  b.field("nombreGenerarPoolObject", &Granada::nombreGenerarPoolObject)
      .field("explotarAlColisionar", &Granada::explotarAlColisionar);
}

void Granada::Awake() {
  poolManager = PoolManager::De(world());
  if (Transform* m = transform().find("granadaMesh")) granadaMesh = &m->gameObject();
  if (Transform* e = transform().find("efectos")) efectos = &e->gameObject();
  rb = getComponent<Rigidbody>();
}

void Granada::OnEnable() {
  // A copy serves again once it has gone back to the pool after its explosion.
  colisiono = false;
  // Explotar leaves the body kinematic and without gravity, so both are undone here or a reused
  // copy would hang still.
  if (Rigidbody* r = rb.get()) {
    r->setKinematic(false);
    r->setUseGravity(true);
  }
  mostrar(true);
}

void Granada::mostrar(bool visible) {
  if (GameObject* m = granadaMesh.get()) m->setActive(visible);
  if (GameObject* e = efectos.get()) e->setActive(visible);
}

void Granada::OnCollisionEnter(const Collision& otro) {
  if (colisiono) return;
  const GameObject& g = otro.gameObject();
  // Returning before the flag is set keeps the fuse unlit, so a bounce off a player or weapon
  // still leaves the next contact able to light it.
  if (g.compareTag("jugador") || g.compareTag("arma")) return;
  colisiono = true;
  mecha_ = StartCoroutine(Mecha(explotarAlColisionar ? 0.0f : 1.0f));
}

Routine Granada::Mecha(float segundos) {
  if (segundos > 0) co_await WaitForSeconds{segundos};
  Explotar();
}

void Granada::Explotar() {
  if (Rigidbody* r = rb.get()) {
    r->setKinematic(true);
    r->setUseGravity(false);
    r->setVelocity({0, 0, 0});
    r->setAngularVelocity({0, 0, 0});
  }
  mostrar(false);
  Explosion::Estallar(world(), nombreGenerarPoolObject, netIdEmisor, transform().position());
  // Back to the pool: a spent grenade left lying would stay an invisible obstacle.
  if (!poolManager) poolManager = PoolManager::De(world());
  if (PoolManager* pool = poolManager.get()) pool->ReturnPooledObject(gameObject().name(), &gameObject());
}

}  // namespace rf
