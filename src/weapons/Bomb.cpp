/*
 * Turns the first contact into a blast: the body is frozen and hidden, particles appear, and
 * Explosion applies the effect in the name of netIdEmisor.
 */
#include "weapons/Bomb.hpp"

#include "platform/core/world.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/quality.hpp"
#include "weapons/Explosion.hpp"

namespace rf {

namespace {
constexpr float kVidaSinTocar = 10;
constexpr float kVidaParticulas = 5, kVidaTrasExplotar = 5.5f;
constexpr float kFuerzaExplosion = 2000, kRadioExplosion = 20;
}  // namespace

void Bomb::describe(TypeBuilder<Bomb>& b) {
  b.field("explosionParticulas", &Bomb::explosionParticulas)
      .field("explosionParticulasMobile", &Bomb::explosionParticulasMobile)
      .field("netIdEmisor", &Bomb::netIdEmisor);
}

void Bomb::Start() {
  world().destroy(&gameObject(), kVidaSinTocar);
  // At quality level 0 the mobile particles replace the normal ones, if a mobile template is set.
  if (world().service<Quality>().level() == 0 && explosionParticulasMobile) explosionParticulas = explosionParticulasMobile;
}

void Bomb::OnCollisionEnter(const Collision&) {
  // Further contacts are ignored, so one bomb gives one blast.
  if (explotada_) return;
  explotada_ = true;
  if (BoxCollider* c = getComponent<BoxCollider>()) c->setEnabled(false);
  if (Rigidbody* r = getComponent<Rigidbody>()) {
    // The velocity is cleared before the body turns kinematic, so the bomb stays where it hit.
    r->setVelocity(Vec3{0, 0, 0});
    r->setKinematic(true);
  }
  if (MeshRenderer* m = getComponentInChildren<MeshRenderer>()) m->setEnabled(false);
  const Vec3 posicion = transform().position();
  if (explosionParticulas)
    if (GameObject* p = world().instantiate(explosionParticulas, posicion, math::identity())) world().destroy(p, kVidaParticulas);
  Explosion::ExplosionEfecto(world(), netIdEmisor, posicion, kFuerzaExplosion, kRadioExplosion);
  // The hidden bomb outlasts its particles by half a second, 5.5 s against 5 s.
  world().destroy(&gameObject(), kVidaTrasExplotar);
}

}  // namespace rf
