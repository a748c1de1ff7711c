/*
 * Moves the camera by velocidad * deltaTime of the gap, capped at 1 against overshoot: 10 at 0.02
 * s closes a fifth. Without both targets it stays put.
 */
#include "vehicles/ControladorCamaraCarro.hpp"

#include "platform/core/world.hpp"

namespace rf {

void ControladorCamaraCarro::FixedUpdate() {
  const GameObject* destino = objetivoCamara.get();
  const GameObject* vista = objetivoVista.get();
  if (!destino || !vista) return;
  const float parte = math::clamp01(velocidad * world().time().deltaTime);
  const Vec3 desde = transform().position();
  transform().setPosition(desde + (destino->transform().position() - desde) * parte);
  transform().lookAt(vista->transform().position());
}

}  // namespace rf
