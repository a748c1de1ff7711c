/*
 * Plays footsteps that match the ground. Controller contacts choose the surface from the
 * collider's tag, and LateUpdate starts a step when the player is fast enough, grounded and the
 * last clip has ended. The two halves share the current surface and the audio source, whose
 * present clip also tells which of the surface's two sounds comes next.
 */
#include "player/Pies.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/physics/character_controller.hpp"
#include "player/ControladorJugador.hpp"

#include <array>
#include <cmath>

namespace rf {

namespace {
constexpr float kVelocidadPasos = 3.5f;   // footsteps above this speed, m/s
constexpr float kVelocidadCarrera = 7;    // running steps are higher pitched above this speed
constexpr float kAlturaPies = 0.2f;       // contacts this close above the feet are the ground
}  // namespace

void Pies::describe(TypeBuilder<Pies>& b) {
  b.field("concreto1", &Pies::concreto1).field("concreto2", &Pies::concreto2)
      .field("ladrillo1", &Pies::ladrillo1).field("ladrillo2", &Pies::ladrillo2)
      .field("metal1", &Pies::metal1).field("metal2", &Pies::metal2)
      .field("pasto1", &Pies::pasto1).field("pasto2", &Pies::pasto2)
      .field("vidrio1", &Pies::vidrio1).field("vidrio2", &Pies::vidrio2)
      .field("agua1", &Pies::agua1).field("agua2", &Pies::agua2)
      .field("madera1", &Pies::madera1).field("madera2", &Pies::madera2)
      .field("tierra1", &Pies::tierra1).field("tierra2", &Pies::tierra2);
}

// The comparison is exact, and any tag not in the table, including an untagged collider's, sounds
// like earth.
Pies::Superficie Pies::SuperficiePorEtiqueta(std::string_view etiqueta) {
  static constexpr std::array<std::pair<std::string_view, Superficie>, 7> kEtiquetas{{
      {"concreto", Superficie::Concreto}, {"ladrillo", Superficie::Ladrillo}, {"metal", Superficie::Metal},
      {"pasto", Superficie::Pasto}, {"vidrio", Superficie::Vidrio}, {"agua", Superficie::Agua},
      {"madera", Superficie::Madera}}};
  for (const auto& [nombre, s] : kEtiquetas)
    if (etiqueta == nombre) return s;
  return Superficie::Tierra;
}

// The first of the surface's two alternating steps; segundo must cover the same surfaces, or the
// pair would mix materials.
const ClipRef& Pies::primero(Superficie s) const {
  switch (s) {
    case Superficie::Concreto: return concreto1;
    case Superficie::Ladrillo: return ladrillo1;
    case Superficie::Metal: return metal1;
    case Superficie::Pasto: return pasto1;
    case Superficie::Vidrio: return vidrio1;
    case Superficie::Agua: return agua1;
    case Superficie::Madera: return madera1;
    case Superficie::Tierra: break;
  }
  return tierra1;
}

const ClipRef& Pies::segundo(Superficie s) const {
  switch (s) {
    case Superficie::Concreto: return concreto2;
    case Superficie::Ladrillo: return ladrillo2;
    case Superficie::Metal: return metal2;
    case Superficie::Pasto: return pasto2;
    case Superficie::Vidrio: return vidrio2;
    case Superficie::Agua: return agua2;
    case Superficie::Madera: return madera2;
    case Superficie::Tierra: break;
  }
  return tierra2;
}

// The source sits on the child named "pies". Without it the reference stays empty and the other
// methods return early, leaving the player silent.
void Pies::Awake() {
  if (Transform* t = transform().find("pies")) AudioSource = t->gameObject().getComponent<rf::AudioSource>();
  characterController = getComponent<CharacterController>();
  controladorJugador = getComponent<ControladorJugador>();
}

void Pies::Start() {
  rf::AudioSource* fuente = AudioSource.get();
  if (!fuente) return;
  const NetworkIdentity* id = getComponentInParent<NetworkIdentity>();
  // Heard in the head by the player who walks, from the place by everyone else.
  fuente->spatialBlend = !id || id->isLocalPlayer() ? 0.0f : 1.0f;
  fuente->setClip(concreto1);
  fuente->play();
}

void Pies::OnControllerColliderHit(const ControllerColliderHit& hit) {
  const CharacterController* cc = characterController.get();
  rf::AudioSource* fuente = AudioSource.get();
  if (!cc || !fuente) return;
  // The bottom of the capsule, worked out from its present height so that it follows crouching. At
  // y = 10 with a centre of 0 and a height of 2 the feet are at 9, and contacts up to 9.2 count as
  // ground.
  const float pies = transform().position().y + cc->center.y - cc->height * 0.5f;
  if (hit.point.y > pies + kAlturaPies) return;  // a wall, not the ground
  superficie_ = SuperficiePorEtiqueta(hit.gameObject().tag());
  const ClipRef& a = primero(superficie_);
  const ClipRef& b = segundo(superficie_);
  // Contacts can repeat while walking, so the clip is replaced only when it belongs to another
  // surface. Setting it each time would upset the alternation in LateUpdate.
  if (fuente->clip() != a && fuente->clip() != b) fuente->setClip(a);
}

void Pies::LateUpdate() {
  rf::AudioSource* fuente = AudioSource.get();
  const CharacterController* cc = characterController.get();
  if (!fuente || !cc) return;
  if (const ControladorJugador* cj = controladorJugador.get()) {
    if (cj->manejandoVehiculo()) return;
    // The jump and landing sound has priority; no new step starts over it.
    if (cj->AudioSourceBrincarCaer && cj->AudioSourceBrincarCaer->isPlaying()) return;
  }
  const float velocidad = math::magnitude(cc->velocity());
  // Waiting for the clip to end spaces the steps, so no timer is needed. With the controller's
  // default speeds, crouching at 2 m/s is silent, while walking at 5 and running at 8 are heard.
  if (velocidad <= kVelocidadPasos || !cc->isGrounded() || fuente->isPlaying()) return;
  Random& azar = world().random();
  // A random pitch and volume keep the same two clips from sounding mechanical. Walking at 5 m/s
  // draws a pitch around 1, running at 8 one from 1.2 to 1.4.
  fuente->pitch = velocidad > kVelocidadCarrera ? azar.range(1.2f, 1.4f) : azar.range(0.9f, 1.1f);
  fuente->volume = azar.range(0.08f, 0.15f);
  const ClipRef& a = primero(superficie_);
  // Switches to the other clip of the pair; a clip that is not the first, whatever it is, leads
  // back to the first.
  fuente->setClip(fuente->clip() == a ? segundo(superficie_) : a);
  fuente->play();
}

}  // namespace rf
