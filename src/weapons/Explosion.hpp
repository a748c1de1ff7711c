// The one explosion of the game (grenades, missiles, bombs): it pushes rigid bodies, shakes the
// cameras and damages by distance. Every peer that simulates the exploding object runs it; each
// peer hurts only its own local player, so a player is damaged once.
#pragma once

#include "platform/math/math.hpp"

#include <cstdint>
#include <string>

namespace rf {

class AgitarCamara;
class GameObject;
class VidaJugador;
class World;

class Explosion {
public:
  // The explosion at `posicion` caused by `netIdEmisor` (9999: nobody). Everything within `radio`
  // is reached; cover does not shelter. A position or size that is not finite does nothing.
  static void ExplosionEfecto(World& world, std::uint32_t netIdEmisor, const Vec3& posicion, float fuerzaExplosion,
                              float radio);
  // A grenade bursting at `posicion`: its effect `efecto` taken from the pool and stood there, then
  // the explosion with the force and radius every grenade uses.
  static void Estallar(World& world, const std::string& efecto, std::uint32_t netIdEmisor, const Vec3& posicion);
  // The player part: shake and damage by whole distance `distancia`. The damage acts only where
  // that player is the local one.
  static void dañoJugador(VidaJugador& vidaJugador, AgitarCamara* agitarCamara, int distancia, const Vec3& posicion,
                          GameObject& objColisionado, std::uint32_t netIdEmisor);

private:
  static void dañoVehiculo(GameObject& colisionador, int distancia, std::uint32_t netIdEmisor);
  // Every peer simulates the explosion, but only the server's copy hurts an agent: the hit then
  // reaches the agent once, not once per peer.
  static void dañoAgente(GameObject& colisionado, std::int32_t daño, std::uint32_t netIdEmisor);
};

}  // namespace rf
