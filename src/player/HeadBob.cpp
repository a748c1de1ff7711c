/*
 * Moves the camera's local position each frame for the local player only. The ground state is
 * settled first, since it chooses between the running bob, which sets the position outright, and
 * the eased return to rest with its landing dip.
 */
#include "player/HeadBob.hpp"

#include "platform/core/world.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/physics/character_controller.hpp"

#include <cmath>

namespace rf {

namespace {
constexpr float kVelocidadMinima = 6;     // the bob runs above this speed, m/s
constexpr int kFramesEnAire = 4;          // frames in the air before the bob counts the player airborne
constexpr double kIntervaloPrueba = 0.1;  // seconds between ground tests while grounded
}  // namespace

void HeadBob::describe(TypeBuilder<HeadBob>& b) {
  b.field("curvaBob", &HeadBob::curvaBob)
      .field("amplitudVertical", &HeadBob::amplitudVertical)
      .field("amplitudLateral", &HeadBob::amplitudLateral)
      .field("zancada", &HeadBob::zancada)
      .field("suavizado", &HeadBob::suavizado)
      .field("caidaAterrizaje", &HeadBob::caidaAterrizaje)
      .field("recuperacionAterrizaje", &HeadBob::recuperacionAterrizaje)
      .field("posicionReposo", &HeadBob::posicionReposo);
}

void HeadBob::Awake() {
  // A rest position of exactly zero counts as unset and is replaced by the starting one.
  reposoDefinido_ = posicionReposo != Vec3{0, 0, 0};
  if (!reposoDefinido_) posicionReposo = transform().localPosition();
}

void HeadBob::ActualizarSuelo(const CharacterController& cc) {
  const double ahora = world().time().time;
  // Tests are spaced out only while contact is steady. After one miss they run each frame, until
  // contact returns or the fourth miss in a row marks the player airborne.
  if (isSmoothGrounded && framesEnAire_ == 0 && ahora < proximaPrueba_) return;
  if (cc.isGrounded()) {
    if (!isSmoothGrounded) caida_ = caidaAterrizaje;
    isSmoothGrounded = true;
    framesEnAire_ = 0;
    proximaPrueba_ = ahora + kIntervaloPrueba;
  } else if (isSmoothGrounded && ++framesEnAire_ >= kFramesEnAire) {
    isSmoothGrounded = false;
    framesEnAire_ = 0;
  }
}

void HeadBob::Update() {
  const NetworkIdentity* id = getComponentInParent<NetworkIdentity>();
  if (id && !id->isLocalPlayer()) return;
  const CharacterController* cc = getComponentInParent<CharacterController>();
  if (!cc) return;
  ActualizarSuelo(*cc);
  const float dt = world().time().deltaTime;
  const Vec3 v = cc->velocity();
  const float velocidad = std::sqrt(v.x * v.x + v.z * v.z);
  Transform& t = transform();
  if (velocidad > kVelocidadMinima && isSmoothGrounded && corriendo && !brincando) {
    // Distance run over stride length: at 8 m/s with a 0.02 s frame and a 1.6 m stride the phase
    // advances 0.1. The floor of 0.1 keeps a zero stride from dividing by zero.
    fase_ = math::repeat(fase_ + velocidad * dt / std::max(zancada, 0.1f), 1);
    // The doubled phase gives two rises per cycle, one per step, while the sway completes one.
    const float altura = curvaBob.evaluate(math::repeat(fase_ * 2, 1)) * amplitudVertical;
    const float lado = std::sin(fase_ * 2 * math::kPi) * amplitudLateral;
    t.setLocalPosition(posicionReposo + Vec3{lado, altura, 0});
    return;
  }
  caida_ = math::moveTowards(caida_, 0, recuperacionAterrizaje * dt);
  const Vec3 objetivo = posicionReposo - Vec3{0, caida_, 0};
  // The exponential keeps the easing independent of frame rate: at 8 per second, a 0.02 s frame
  // covers about 15% of the gap.
  t.setLocalPosition(math::lerp(t.localPosition(), objetivo, 1 - std::exp(-suavizado * dt)));
}

}  // namespace rf
