/*
 * Gives the numbers behind grenades: explosion effect by whole metres, throwing force by pitch,
 * and points on an arc.
 */
#include "weapons/reglasGranadas.hpp"

#include <cmath>

namespace rf {

int DistanciaExplosion(float metros) {
  // Tested first because casting a non-finite float to int is undefined; such a distance counts as
  // 1, the closest band.
  if (!std::isfinite(metros) || metros < 1) return 1;
  if (metros > 1e6f) return 1000000;
  return static_cast<int>(metros);
}

// Bands exclude their upper bound: 4 gives 50 damage, 10 only shakes.
EfectoJugador EfectoExplosionJugador(int d) {
  if (d < 2) return {Agitacion{0.25f, 1.5f, 0.3f}, 100};
  if (d < 4) return {Agitacion{0.2f, 1.3f, 0.3f}, 70};
  if (d < 5) return {Agitacion{0.18f, 1.1f, 0.3f}, 50};
  if (d < 6) return {Agitacion{0.17f, 1.0f, 0.3f}, 30};
  if (d < 10) return {Agitacion{0.16f, 0.9f, 0.3f}, 20};
  if (d < 13) return {Agitacion{0.1f, 0.2f, 0.3f}, 0};
  return {};
}

float FuerzaLanzamiento(float xRot) {
  const float x = std::isfinite(xRot) ? xRot : 0;
  // Pitch 30 or more gives 800, 0 gives 1100, and -40 or less gives 1500.
  return 800.0f + 10.0f * math::clamp(30.0f - x, 0.0f, 70.0f);
}

Vec3 PuntoParabola(const Vec3& inicio, float h, const Vec3& fin, float t) {
  t = math::clamp01(t);
  Vec3 p = math::lerp(inicio, fin, t);
  // The added term is zero at both ends and exactly h at t = 0.5.
  p.y = math::lerp(inicio.y, fin.y, t) + 4.0f * h * t * (1.0f - t);
  return p;
}

}  // namespace rf
