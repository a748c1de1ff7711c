// The rules of grenades and explosions as pure functions (damage and shake by distance, throw
// force, the zombie's arc, the pick-up limit), so that each table is tested without a match.
#pragma once

#include "platform/math/math.hpp"

#include <cstdint>
#include <optional>

namespace rf {

// What every grenade, missile and bomb explodes with.
inline constexpr float kFuerzaExplosion = 2000;
inline constexpr float kRadioExplosion = 20;

// A player carries at most this many of each kind from pick-ups.
inline constexpr int kMaximoGranadasPorTipo = 2;

// A camera shake: duration, amount, decay.
struct Agitacion {
  float duracion = 0, cantidad = 0, factorDecreciente = 0;
};

// What an explosion does to a player at whole distance `d`.
struct EfectoJugador {
  std::optional<Agitacion> agitacion;
  std::int32_t daño = 0;  // 0: none
};

// The distance an explosion works with: truncated to whole units, never 0.
int DistanciaExplosion(float metros);
// Steps by distance: 100 below 2, 70 below 4, 50 below 5, 30 below 6, 20 below 10, a shake only
// below 13, nothing from 13 on.
EfectoJugador EfectoExplosionJugador(int d);
// An agent's body or a turret: (10 / d) x 10; the dragon's collider: (10 / d) x 30; integer steps.
inline std::int32_t DañoExplosionAgente(int d) { return (10 / d) * 10; }
inline std::int32_t DañoExplosionDragon(int d) { return (10 / d) * 30; }
// A driver: 80 - 5d (none from 16 on), and a shake of 1 - d/10.
inline std::int32_t DañoExplosionConductor(int d) { return 80 - 5 * d; }
inline Agitacion AgitacionConductor(int d) { return {0.15f, 1.0f - static_cast<float>(d) / 10.0f, 0.3f}; }

// Throw force from the camera pitch (degrees, negative looking up): 800 looking down 30 or more,
// 1500 looking up 40 or more.
float FuerzaLanzamiento(float xRot);

// The zombie grenade's arc at fraction t of its flight: the segment from `inicio` to `fin`, lifted
// by a parabola whose apex is `h` above the midpoint.
Vec3 PuntoParabola(const Vec3& inicio, float h, const Vec3& fin, float t);
// Seconds of the zombie grenade's flight; it lands when its clock reaches kFinVueloParabola.
inline constexpr float kDuracionParabola = 1.5f;
inline constexpr float kFinVueloParabola = 1.48f;

// The first pick-up id of a player: its network id x 1000.
inline std::int32_t PrimerIdGranada(std::uint32_t netId) { return static_cast<std::int32_t>(netId * 1000u); }
// Grenades placed on a map take ids below every player's (network ids start at 1).
inline bool EsIdGranadaDelMapa(std::int32_t id) { return id >= 0 && id < 1000; }

}  // namespace rf
