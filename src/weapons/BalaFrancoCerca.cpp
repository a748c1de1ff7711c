/*
 * Gives itself one forward impulse at the start, then sounds the AudioSource of any player it
 * enters, except the one whose network id is idEmisor.
 */
#include "weapons/BalaFrancoCerca.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "weapons/ControladorArmas.hpp"

namespace rf {

namespace {
constexpr float kImpulso = 150;
constexpr float kVida = 4;
}  // namespace

void BalaFrancoCerca::describe(TypeBuilder<BalaFrancoCerca>& b) { b.field("idEmisor", &BalaFrancoCerca::idEmisor); }

void BalaFrancoCerca::Start() {
  rigidbody = getComponent<Rigidbody>();
  if (Rigidbody* r = rigidbody.get()) r->addForce(transform().forward() * kImpulso, ForceMode::Impulse);
  world().destroy(&gameObject(), kVida);
}

void BalaFrancoCerca::OnTriggerEnter(Collider& otro) {
  const ControladorArmas* armas = otro.gameObject().getComponentInParent<ControladorArmas>();
  // A collider with no ControladorArmas on itself or a parent is not part of a player and is
  // ignored.
  if (!armas || armas->netId() == idEmisor) return;
  if (AudioSource* s = otro.gameObject().getComponentInChildren<AudioSource>()) s->play();
}

}  // namespace rf
