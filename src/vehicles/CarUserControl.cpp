#include "vehicles/CarUserControl.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/vehicle/car_physics.hpp"

namespace rf {

void CarUserControl::describe(TypeBuilder<CarUserControl>& b) { b.field("claxon", &CarUserControl::claxon); }

void CarUserControl::Start() { car_ = getComponent<CarPhysics>(); }

void CarUserControl::FixedUpdate() {
  CarPhysics* car = car_.get();
  if (!TieneAutoridad) {
    setUpdating(false);  // until the car gets a driver here
    return;
  }
  if (!car) return;
  if (!Equipado) {
    car->move(0, 0, 0, 0);
    return;
  }
  const Input& entrada = world().service<Input>();
  const float aceleracion = entrada.getButton("Adelante") ? 1.0f : entrada.getButton("Atras") ? -1.0f : 0.0f;
  const float giro = entrada.getButton("Izquierda") ? -1.0f : entrada.getButton("Derecha") ? 1.0f : 0.0f;
  // "Atras" brakes through the throttle while rolling forward, then reverses; a held pedal
  // would stop it from ever reversing.
  car->move(giro, aceleracion, 0, 0);
}

void CarUserControl::Update() {
  if (!TieneAutoridad) {
    setUpdating(false);
    return;
  }
  if (!Equipado) return;
  if (world().service<Input>().getButtonDown("Recargar"))
    if (AudioSource* a = claxon.get()) a->play();
}

}  // namespace rf
