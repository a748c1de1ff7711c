/*
 * Runs the car's network picture as one endless routine, started last in Start. On the driver's
 * peer it sends wheel rotations, pitch and speed as a command; the server clamps pitch and speed
 * and stores everything in synced fields, whose hooks copy the values on the other peers, where
 * the same routine eases the wheels and the sound towards them. OnAutority and OnEquip switch
 * control, sound, colliders and marker. TieneAutoridad decides which half of the routine runs, and
 * is read afresh on each pass.
 */
#include "vehicles/Carro.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/image.hpp"
#include "platform/vehicle/car_physics.hpp"
#include "platform/vehicle/engine_sound.hpp"
#include "vehicles/CarUserControl.hpp"
#include "vehicles/capasVehiculo.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

// The rotation the synced fields start with; Actualizar skips it, so a wheel nobody has reported
// yet keeps its pose.
bool esIdentidad(const Quat& q) {
  const Vec3 e = math::eulerAngles(q);
  return std::abs(e.x) < 1e-4f && std::abs(e.y) < 1e-4f && std::abs(e.z) < 1e-4f;
}

}  // namespace

void Carro::describe(TypeBuilder<Carro>& b) {
  b.inherit<vehiculo>()
      .field("llanta1", &Carro::llanta1)
      .field("llanta2", &Carro::llanta2)
      .field("llanta3", &Carro::llanta3)
      .field("llanta4", &Carro::llanta4)
      .field("ColliderEquipar", &Carro::ColliderEquipar)
      .field("ColliderCenter", &Carro::ColliderCenter)
      .field("Colliderbody2", &Carro::Colliderbody2)
      .field("miraRoja", &Carro::miraRoja);
  NetTable(b)
      .inherit<vehiculo>()
      .syncVar("RotLlanta1", &Carro::RotLlanta1, &Carro::OnRot1Change)
      .syncVar("RotLlanta2", &Carro::RotLlanta2, &Carro::OnRot2Change)
      .syncVar("RotLlanta3", &Carro::RotLlanta3, &Carro::OnRot3Change)
      .syncVar("RotLlanta4", &Carro::RotLlanta4, &Carro::OnRot4Change)
      .syncVar("currentSpeed", &Carro::currentSpeed, &Carro::OnSpeedChange)
      .syncVar("audioPitch", &Carro::audioPitch, &Carro::OnAudioPitchChange)
      .command("CmdTransmitirRotacionYAudio", &Carro::CmdTransmitirRotacionYAudio);
}

CarPhysics* Carro::fisica() const { return getComponent<CarPhysics>(); }

// The driver's peer reads its live physics; elsewhere the last synced speed has to do.
float Carro::velocidadActual() const {
  if (TieneAutoridad)
    if (const CarPhysics* f = fisica()) return f->currentSpeed();
  return currentSpeed;
}

void Carro::Start() {
  carUserControl = getComponent<CarUserControl>();
  carAudio = getComponent<EngineSound>();
  // ControladorVehiculos lets a player board only objects with the name "Carro" or "Helicoptero".
  gameObject().setName("Carro");
  vehiculo::Start();
  if (GameObject* m = miraRoja.get()) m->setActive(false);
  if (GameObject* c = ColliderCenter.get()) c->setActive(false);
  if (GameObject* c = Colliderbody2.get()) c->setLayer(capaVehiculo(world()));
  if (GameObject* salud = world().find("CanvasSalud"))
    if (Transform* correr = salud->transform().find("correr")) correrUIimg = correr->gameObject().getComponent<Image>();
  StartCoroutine(Actualizar());
}

void Carro::OnAutority(std::uint32_t _IdAutoridadJugador) {
  // The base goes first: the lines below copy TieneAutoridad, which is not set here.
  vehiculo::OnAutority(_IdAutoridadJugador);
  if (CarUserControl* c = carUserControl.get()) {
    c->TieneAutoridad = TieneAutoridad;
    c->setUpdating(true);  // it sleeps while nobody here drives
  }
  if (EngineSound* s = carAudio.get()) s->setEnabled(TieneAutoridad);
}

void Carro::OnEquip(bool _equipar) {
  vehiculo::OnEquip(_equipar);
  if (Collider* c = ColliderEquipar.get()) c->setEnabled(!_equipar);
  if (CarUserControl* c = carUserControl.get()) c->Equipado = _equipar;
  if (GameObject* c = ColliderCenter.get()) c->setActive(_equipar);
  if (GameObject* m = miraRoja.get()) m->setActive(_equipar);
  if (GameObject* c = Colliderbody2.get()) c->setLayer(_equipar ? capaVehiculo(world()) : 0);
  // The run indicator belongs to the driving; leaving takes it away.
  if (!_equipar && TieneAutoridad)
    if (Image* i = correrUIimg.get(); i && i->enabled()) i->setEnabled(false);
}

void Carro::CmdTransmitirRotacionYAudio(Quat rot1, Quat rot2, Quat rot3, Quat rot4, float _pitch, float _speed) {
  setSyncVar(&Carro::RotLlanta1, rot1);
  setSyncVar(&Carro::RotLlanta2, rot2);
  setSyncVar(&Carro::RotLlanta3, rot3);
  setSyncVar(&Carro::RotLlanta4, rot4);
  // Pitch and speed are held to a range: a pitch of 4.2 is stored as 3, a negative speed as 0.
  setSyncVar(&Carro::audioPitch, std::clamp(_pitch, 0.0f, 3.0f));
  setSyncVar(&Carro::currentSpeed, std::clamp(_speed, 0.0f, 1000.0f));
}

void Carro::OnSpeedChange(float _speed) {
  currentSpeed = _speed;
  if (!Equipado || !TieneAutoridad) return;
  Image* i = correrUIimg.get();
  // At exactly 50 the indicator stays off.
  const bool mostrar = _speed > kVelocidadIndicador;
  if (i && i->enabled() != mostrar) i->setEnabled(mostrar);
}

Routine Carro::Actualizar() {
  co_await WaitForSecondsRealtime{0.5};
  for (;;) {
    if (!audio) audio = getComponent<AudioSource>();
    if (TieneAutoridad) {
      // A missing wheel is sent as the identity, which the receiving peers skip.
      const auto rot = [](const Ref<GameObject>& g) { return g ? g->transform().localRotation() : math::identity(); };
      const AudioSource* a = audio.get();
      const CarPhysics* f = fisica();
      command(&Carro::CmdTransmitirRotacionYAudio, rot(llanta1), rot(llanta2), rot(llanta3), rot(llanta4),
              a ? a->pitch : 0.0f, f ? f->currentSpeed() : 0.0f);
    } else {
      // Straight to the reported rotation once the game has run a while; softly at first.
      const float t = std::min(1.0f, 0.1f * static_cast<float>(world().time().unscaledTime));
      // At unscaledTime 4 the share t is 0.4; from 10 on it is 1.
      const std::pair<Ref<GameObject>*, const Quat*> llantas[] = {
          {&llanta1, &RotLlanta1}, {&llanta2, &RotLlanta2}, {&llanta3, &RotLlanta3}, {&llanta4, &RotLlanta4}};
      for (auto [llanta, q] : llantas)
        if (GameObject* g = llanta->get(); g && !esIdentidad(*q))
          g->transform().setLocalRotation(math::slerp(g->transform().localRotation(), *q, t));
      // Each pass closes a tenth of the gap: from 1.0 towards 2.0 the pitch goes 1.1, then 1.19.
      // Reports of 0.2 or less, the starting 0 included, leave the sound as it is.
      if (AudioSource* a = audio.get(); a && a->pitch != audioPitch && audioPitch > 0.2f)
        a->pitch = a->pitch + (audioPitch - a->pitch) * 0.1f;
    }
    // Outside both branches, so the fall check runs on each pass, with or without the authority.
    RevisarCaida();
    co_await WaitForSecondsRealtime{0.1};
  }
}

}  // namespace rf
