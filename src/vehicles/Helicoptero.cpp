/*
 * Drives the rotors and their sound from the engine force on the peer in authority and copies them
 * from synchronised values on the others. Start launches the endless loop Actualizar, which in
 * authority sends its values by command; the command clamps them into the variables the loop reads
 * elsewhere. Each pass also checks for a fall and measures speed from the distance moved. Changes
 * of driver arrive through the two hooks, which run the base class first.
 */
#include "vehicles/Helicoptero.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/vehicle/helicopter_flight.hpp"
#include "platform/vehicle/rotor.hpp"
#include "vehicles/HelicopterUserControl.hpp"
#include "vehicles/LanzaMisilHelicoptero.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

void Helicoptero::describe(TypeBuilder<Helicoptero>& b) {
  b.inherit<vehiculo>()
      .field("helice1", &Helicoptero::helice1)
      .field("helice2", &Helicoptero::helice2)
      .field("miraRoja", &Helicoptero::miraRoja)
      .field("colliderEquipar", &Helicoptero::colliderEquipar);
  NetTable(b)
      .inherit<vehiculo>()
      .syncVar("RotHelice1", &Helicoptero::RotHelice1, &Helicoptero::OnRot1Change)
      .syncVar("RotHelice2", &Helicoptero::RotHelice2, &Helicoptero::OnRot2Change)
      .syncVar("audioPitch", &Helicoptero::audioPitch, &Helicoptero::OnAudioPitchChange)
      .command("CmdTransmitirRotacionYAudio", &Helicoptero::CmdTransmitirRotacionYAudio);
}

// The body's own velocity is used only where this peer simulates it; otherwise the speed measured
// by Actualizar is returned. The factor 3.6 turns m/s into km/h, so 10 m/s reads 36.
float Helicoptero::velocidadActual() const {
  const Rigidbody* r = rb.get();
  if (r && TieneAutoridad && !r->isKinematic) return glm::length(r->velocity()) * 3.6f;
  return velocidadVista_;
}

void Helicoptero::Start() {
  gameObject().setName("Helicoptero");
  // The base Start calls OnAutority and OnEquip, so the overrides here run before the rotor
  // references below are filled and must not count on them.
  vehiculo::Start();
  if (GameObject* h = helice1.get()) heliRotorController1 = h->getComponent<HelicopterRotor>();
  if (GameObject* h = helice2.get()) heliRotorController2 = h->getComponent<HelicopterRotor>();
  if (GameObject* m = miraRoja.get()) m->setActive(false);
  StartCoroutine(Actualizar());
}

void Helicoptero::OnAutority(std::uint32_t _IdAutoridadJugador) {
  vehiculo::OnAutority(_IdAutoridadJugador);
  // The pilot's controls sleep while another peer flies it; a new pilot may be us.
  if (auto* c = getComponent<HelicopterUserControl>()) c->setUpdating(true);
  if (auto* l = getComponent<LanzaMisilHelicoptero>()) l->setUpdating(true);
}

void Helicoptero::OnEquip(bool _equipar) {
  vehiculo::OnEquip(_equipar);
  if (Collider* c = colliderEquipar.get()) c->setEnabled(!_equipar);
  if (GameObject* m = miraRoja.get()) m->setActive(_equipar);
}

void Helicoptero::CmdTransmitirRotacionYAudio(float rot1, float rot2, float _pitch) {
  // Rotor speeds a peer shows: a few turns a second at most.
  setSyncVar(&Helicoptero::RotHelice1, std::clamp(rot1, -5000.0f, 5000.0f));
  setSyncVar(&Helicoptero::RotHelice2, std::clamp(rot2, -5000.0f, 5000.0f));
  setSyncVar(&Helicoptero::audioPitch, std::clamp(_pitch, 0.0f, 3.0f));
}

Routine Helicoptero::Actualizar() {
  co_await WaitForSecondsRealtime{0.5};
  for (;;) {
    if (!audioSource) audioSource = getComponent<AudioSource>();
    HelicopterRotor* r1 = heliRotorController1.get();
    HelicopterRotor* r2 = heliRotorController2.get();
    if (TieneAutoridad) {
      // The rotors follow the engine; the sound with them.
      if (const HelicopterFlight* v = getComponent<HelicopterFlight>()) {
        // Half force gives rotor speeds of 900 and 1200 and a pitch of 1.1. A maximum of 0 counts
        // as no force, which avoids dividing by zero.
        const float parte = v->maxEngineForce > 0 ? v->engineForce / v->maxEngineForce : 0;
        if (r1) r1->speed = 1800 * parte;
        if (r2) r2->speed = 2400 * parte;
        if (AudioSource* a = audioSource.get()) a->pitch = 0.6f + parte;
      }
      const AudioSource* a = audioSource.get();
      command(&Helicoptero::CmdTransmitirRotacionYAudio, r1 ? r1->speed : 0.0f, r2 ? r2->speed : 0.0f,
              a ? a->pitch : 0.0f);
    } else {
      if (r1) r1->speed = RotHelice1;
      if (r2) r2->speed = RotHelice2;
      // Closes a tenth of the gap each pass, so from 0.6 towards 1.6 the pitch goes to 0.7, then
      // 0.79.
      if (AudioSource* a = audioSource.get(); a && a->pitch != audioPitch)
        a->pitch = a->pitch + (audioPitch - a->pitch) * 0.1f;
    }
    RevisarCaida();
    // Taken after RevisarCaida, so a jump back to the starting place made there is not measured as
    // speed. Moving 1 unit in the 0.1 s wait gives 36 km/h.
    const Vec3 antes = transform().position();
    co_await WaitForSecondsRealtime{0.1};
    velocidadVista_ = math::distance(transform().position(), antes) / 0.1f * 3.6f;
  }
}

}  // namespace rf
