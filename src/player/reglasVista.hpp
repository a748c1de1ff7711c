// The look's rules as pure functions: which finger looks and how far it moved, the
// sensitivities for the stored resolution, and one frame of the smoothed, clamped turn.
#pragma once

#include "platform/input/touch.hpp"
#include "platform/math/math.hpp"

#include <span>
#include <string_view>

namespace rf {

inline constexpr int kSinDedo = 99999;  // no look finger

// The look field's state between frames.
struct EstadoToque {
  Vec2 TouchDist{0, 0};  // movement of this frame, pixels
  int fingerId = kSinDedo;
  Vec2 PosicionAnterior{0, 0};
};

// One frame of the look field over this frame's touches, in the order they went down. Only a
// touch that begins right of `limiteEjeX` becomes the look finger; a later one takes over.
void PasoToque(EstadoToque& e, std::span<const Touch> toques, float limiteEjeX, float escala);

// Touch movement scale: a low resolution has fewer pixels per finger movement.
float EscalaToque(std::string_view resolucion);

struct Sensibilidades {
  float x = 0, y = 0;            // normal, degrees per pixel
  float xLento = 0, yLento = 0;  // while the crosshair is over a target
  bool operator==(const Sensibilidades&) const = default;
};
// The sensitivities for the stored "resolucion" and "sensibilidadTouch" `p`; what the table
// leaves open keeps the scene's values `escena`.
Sensibilidades SensibilidadesPara(std::string_view resolucion, float p, Sensibilidades escena);

// The look's angles, degrees: targets, smoothed values and their smoothing velocities.
struct EjesVista {
  float xRot = 0, yRot = 0;
  float rotacionActualX = 0, rotacionActualY = 0;
  float velocidadRotacionX = 0, velocidadRotacionY = 0;
};
// One frame: the drag turns the targets (pitch clamped to [minX, maxX], yaw unbounded) and the
// smoothed angles follow them, critically damped over `suavizado` seconds.
void PasoVista(EjesVista& e, Vec2 toque, float sensX, float sensY, float suavizado, float dt, float minX = -85,
               float maxX = 85);

}  // namespace rf
