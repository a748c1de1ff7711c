/*
 * Turns touches into a drag distance, picks sensitivities, and turns that drag into view angles.
 * State lives in the structs the caller passes in, which must be kept from frame to frame for the
 * finger, the last position and the smoothing to carry on.
 */
#include "player/reglasVista.hpp"

#include <algorithm>

namespace rf {

void PasoToque(EstadoToque& e, std::span<const Touch> toques, float limiteEjeX, float escala) {
  if (toques.empty()) {
    e.TouchDist = {0, 0};
    return;
  }
  // Touch-down only sets the anchor, so the first Moved is measured from there.
  for (const Touch& t : toques) {
    if (t.phase == TouchPhase::Began && t.position.x > limiteEjeX) {
      e.fingerId = t.fingerId;
      e.PosicionAnterior = t.position;
    }
    if (t.fingerId != e.fingerId) continue;
    switch (t.phase) {
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        e.fingerId = kSinDedo;
        e.TouchDist = {0, 0};
        return;
      case TouchPhase::Stationary:
        e.TouchDist = {0, 0};
        e.PosicionAnterior = t.position;
        break;
      case TouchPhase::Moved:
        e.TouchDist = (t.position - e.PosicionAnterior) * escala;
        e.PosicionAnterior = t.position;
        break;
      case TouchPhase::Began: break;
    }
  }
}

float EscalaToque(std::string_view resolucion) { return resolucion == "480p (low)" ? 1.5f : 1.0f; }

Sensibilidades SensibilidadesPara(std::string_view resolucion, float p, Sensibilidades escena) {
  Sensibilidades s = escena;
  if (resolucion == "1080p (high)") {
    // With p = 0.4, x is 0.2 and y 0.1; the slow pair keeps the scene's values.
    s.x = p * 0.5f;
    s.y = p * 0.5f - 0.1f;
  } else if (resolucion == "720p (medium)" || resolucion == "480p (low)") {
    s.x = p;
    s.y = p - 0.1f;
    s.xLento = p - 0.1f;
    s.yLento = p - 0.2f;
  }
  return s;
}

void PasoVista(EjesVista& e, Vec2 toque, float sensX, float sensY, float suavizado, float dt, float minX, float maxX) {
  e.yRot += toque.x * sensX;
  // The target itself is clamped, so dragging past the limit stores no excess to undo first.
  e.xRot = std::clamp(e.xRot - toque.y * sensY, minX, maxX);
  e.rotacionActualX = math::smoothDamp(e.rotacionActualX, e.xRot, e.velocidadRotacionX, suavizado, dt);
  e.rotacionActualY = math::smoothDamp(e.rotacionActualY, e.yRot, e.velocidadRotacionY, suavizado, dt);
}

}  // namespace rf
