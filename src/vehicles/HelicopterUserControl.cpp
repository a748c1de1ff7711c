/*
 * Each frame turns the pilot's input into an engine force and two control axes for the
 * HelicopterFlight on the same object. Start caches the flight model, the helicopter and the
 * on-screen stick; Update goes on only with both components present, authority on this peer and
 * someone aboard. Without authority Update switches itself off, and Helicoptero::OnAutority
 * switches it on again.
 */
#include "vehicles/HelicopterUserControl.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/input/virtual_joystick.hpp"
#include "platform/physics/contact.hpp"
#include "platform/vehicle/helicopter_flight.hpp"
#include "vehicles/Helicoptero.hpp"

#include <algorithm>

namespace rf {

void HelicopterUserControl::describe(TypeBuilder<HelicopterUserControl>& b) {
  b.field("pasoFuerza", &HelicopterUserControl::pasoFuerza).field("giroRaton", &HelicopterUserControl::giroRaton);
}

void HelicopterUserControl::Start() {
  vuelo_ = getComponent<HelicopterFlight>();
  helicoptero = getComponent<Helicoptero>();
  if (auto* red = world().findObjectOfType<AdministradorRed>(true); red && red->CanvasHelicoptero)
    if (Transform* j = red->CanvasHelicoptero->transform().find("Floating Joystick"))
      joystick = j->gameObject().getComponent<VirtualJoystick>();
}

void HelicopterUserControl::Update() {
  HelicopterFlight* vuelo = vuelo_.get();
  const Helicoptero* h = helicoptero.get();
  if (!vuelo || !h) return;
  if (!h->TieneAutoridad) {
    setUpdating(false);  // until the helicopter gets a pilot here
    return;
  }
  if (vuelo->landed()) aterrizado = true;
  // With nobody aboard the force drops by pasoFuerza a frame and stops at 0: at the default 0.1, a
  // force of 10 lasts about 100 frames.
  if (!h->Equipado) {
    vuelo->engineForce = std::max(0.0f, vuelo->engineForce - pasoFuerza);
    vuelo->setControls(0, 0);
    return;
  }
  const Input& entrada = world().service<Input>();
  if (entrada.getButton("Correr")) vuelo->engineForce = std::min(vuelo->maxEngineForce, vuelo->engineForce + pasoFuerza);
  if (entrada.getButton("Brincar")) vuelo->engineForce = std::max(0.0f, vuelo->engineForce - pasoFuerza);
  // Force above hoverForce is not enough; the flag stays until the flight model also reports the
  // helicopter off the ground.
  if (vuelo->engineForce > vuelo->hoverForce && !vuelo->landed()) aterrizado = false;
  // The on-screen stick while a finger holds it; the keys (or the console) otherwise.
  Vec2 palanca = entrada.stick();
  if (const VirtualJoystick* j = joystick.get(); j && j->isActiveAndEnabled() && j->isHeld()) palanca = j->direction();
  // Stick and mouse are added before the clamp: stick 0.5 plus 40 pixels at 0.02 makes 1.3, cut to
  // 1.
  const float giro = std::clamp(palanca.x + entrada.lookDelta().x * giroRaton, -1.0f, 1.0f);
  vuelo->setControls(giro, std::clamp(palanca.y, -1.0f, 1.0f));
}

void HelicopterUserControl::OnCollisionEnter(const Collision& c) {
  if (c.collider && c.gameObject().compareTag("tierra")) aterrizado = true;
}

}  // namespace rf
