/*
 * Flies a pooled missile for one hand-out. Enabling marks it in flight and starts Lanzar, which
 * pushes it and starts the lifetime in Vida; a collision accepted by cuenta or the end of Vida
 * leads to Terminar. The shared gate is enVuelo_: once it is false, collisions are ignored and
 * Terminar does nothing.
 */
#include "weapons/ObjetoLanzado.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/rigidbody.hpp"
#include "player/VidaJugador.hpp"
#include "weapons/Arma.hpp"
#include "weapons/PoolManager.hpp"
#include "weapons/Explosion.hpp"

namespace rf {

namespace {
constexpr float kEsperaColocacion = 0.03f;  // the launcher places and turns it first
constexpr float kFuerzaExplosion = 2000, kRadioExplosion = 20;
}  // namespace

void ObjetoLanzado::describe(TypeBuilder<ObjetoLanzado>& b) {
  b.field("HacerDañoAlColisionar", &ObjetoLanzado::HacerDañoAlColisionar)
      .field("fuerza", &ObjetoLanzado::fuerza)
      .field("tiempoParaDestruirAlGenerar", &ObjetoLanzado::tiempoParaDestruirAlGenerar)
      .field("netIdEmisor", &ObjetoLanzado::netIdEmisor)
      .field("generarAlColisionar", &ObjetoLanzado::generarAlColisionar)
      .field("NombrePooledObjAlColisionar", &ObjetoLanzado::NombrePooledObjAlColisionar)
      .field("MargenAparecerAlColisionar", &ObjetoLanzado::MargenAparecerAlColisionar);
}

void ObjetoLanzado::Awake() {
  poolManager = PoolManager::De(world());
  rb = getComponent<Rigidbody>();
}

void ObjetoLanzado::OnEnable() {
  // Our pool makes its copies switched off, so every enable is a hand-out, the first one too:
  // skipping the first would leave each copy's first missile hanging in the air.
  inicializado = true;
  enVuelo_ = true;
  lanzar_ = StartCoroutine(Lanzar());
}

void ObjetoLanzado::OnDisable() {
  enVuelo_ = false;
  // A wait left over from this flight could otherwise push or end the copy during its next one.
  if (lanzar_) StopCoroutine(lanzar_);
  if (vida_) StopCoroutine(vida_);
  lanzar_ = vida_ = {};
}

Routine ObjetoLanzado::Lanzar() {
  co_await WaitForSeconds{kEsperaColocacion};
  // The direction is read after the wait, so it follows the rotation the launcher has set by then.
  // The lifetime also counts from here: with 8 seconds it ends about 8.03 after enabling.
  if (Rigidbody* r = rb.get()) r->addForce(transform().forward() * fuerza);
  vida_ = StartCoroutine(Vida());
}

Routine ObjetoLanzado::Vida() {
  co_await WaitForSeconds{tiempoParaDestruirAlGenerar};
  Terminar();
}

bool ObjetoLanzado::cuenta(const Collision& c) const {
  GameObject& otro = c.gameObject();
  if (otro.compareTag("jugador"))
    if (const VidaJugador* v = otro.getComponent<VidaJugador>(); v && v->netId() == netIdEmisor) return false;
  // Only an equipped bazuka is passed over, whoever holds it; one that is not equipped ends the
  // flight.
  if (otro.name() == "bazuka")
    if (const Arma* a = otro.getComponent<Arma>(); a && a->EstaEquipada) return false;
  return otro.name() != "dragonColisionadorSoloMisiles";
}

void ObjetoLanzado::OnCollisionEnter(const Collision& c) {
  if (enVuelo_ && cuenta(c)) Terminar();
}

void ObjetoLanzado::Terminar() {
  // A collision and the end of the lifetime can meet in one frame: the missile ends once.
  if (!enVuelo_) return;
  enVuelo_ = false;
  if (!poolManager) poolManager = PoolManager::De(world());
  PoolManager* pool = poolManager.get();
  const Vec3 posicion = transform().position();
  if (generarAlColisionar && pool && !NombrePooledObjAlColisionar.empty()) {
    // The margin moves only the effect; the explosion stays centred on the missile.
    if (GameObject* efecto = pool->GetPooledObject(NombrePooledObjAlColisionar))
      efecto->transform().setPositionAndRotation(posicion + MargenAparecerAlColisionar, math::identity());
    if (HacerDañoAlColisionar) Explosion::ExplosionEfecto(world(), netIdEmisor, posicion, kFuerzaExplosion, kRadioExplosion);
  }
  // The speed could otherwise carry over to the copy's next flight and add to its push.
  if (Rigidbody* r = rb.get()) r->setVelocity(Vec3{0, 0, 0});
  if (pool) pool->ReturnPooledObject(gameObject().name(), &gameObject());
}

}  // namespace rf
