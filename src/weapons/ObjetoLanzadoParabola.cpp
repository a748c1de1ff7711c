/*
 * Moves a pooled grenade along a computed arc, then hands it to physics. OnEnable clears the last
 * flight, so Inicializar has to come after it; Update then sets the position each frame until
 * Aterrizar, and the first collision starts the fuse that ends in the explosion and the return to
 * the pool.
 */
#include "weapons/ObjetoLanzadoParabola.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "weapons/Explosion.hpp"
#include "weapons/PoolManager.hpp"
#include "weapons/reglasGranadas.hpp"

namespace rf {

void ObjetoLanzadoParabola::describe(TypeBuilder<ObjetoLanzadoParabola>& b) {
  b.field("nombreExplosion", &ObjetoLanzadoParabola::nombreExplosion);
}

void ObjetoLanzadoParabola::Awake() {
  poolManager = PoolManager::De(world());
  colliderGranada = getComponentInChildren<Collider>(true);
  rigidbody = getComponent<Rigidbody>();
}

void ObjetoLanzadoParabola::OnEnable() {
  // With the collider off during the arc, nothing touched on the way can light the fuse; Aterrizar
  // turns it on.
  if (Collider* c = colliderGranada.get()) c->setEnabled(false);
  inicializado = false;
  encendida_ = false;
  time = 0;
}

void ObjetoLanzadoParabola::Inicializar(const Vec3& s, float altura, const Vec3& e) {
  start = s;
  h = altura;
  end = e;
  time = 0;
  inicializado = true;
  // It rides the arc, not the physics, until it lands.
  if (Rigidbody* rb = rigidbody.get()) rb->setKinematic(true);
}

void ObjetoLanzadoParabola::Update() {
  if (!inicializado) return;
  // The clock stops at the landing time rather than wrapping, so a long frame still lands it.
  time += world().time().deltaTime;
  if (time < kFinVueloParabola) {
    transform().setPosition(PuntoParabola(start, h, end, time / kDuracionParabola));
    return;
  }
  Aterrizar();
}

void ObjetoLanzadoParabola::Aterrizar() {
  // The last frame can overshoot the end of the arc, so the grenade is put exactly on its target.
  transform().setPosition(end);
  inicializado = false;
  if (Collider* c = colliderGranada.get()) c->setEnabled(true);
  if (Rigidbody* rb = rigidbody.get()) {
    // Comes before the pushes, because a kinematic body ignores forces.
    rb->setKinematic(false);
    rb->addForce(vec3::forward, ForceMode::Impulse);
    rb->addTorque(Vec3{1, 0, 0} * 20.0f, ForceMode::Force);
  }
}

void ObjetoLanzadoParabola::OnCollisionEnter(const Collision&) {
  if (encendida_) return;
  encendida_ = true;
  StartCoroutine(Mecha());
}

Routine ObjetoLanzadoParabola::Mecha() {
  co_await WaitForSeconds{1.2f};
  Explosion::Estallar(world(), nombreExplosion, netIdEmisor, transform().position());
  if (!poolManager) poolManager = PoolManager::De(world());
  if (PoolManager* pool = poolManager.get()) pool->ReturnPooledObject(gameObject().name(), &gameObject());
}

}  // namespace rf
