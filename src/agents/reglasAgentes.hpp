// The agents' rules as pure functions (health and its bar, the bots' distances, how a bot's shot
// hurts what it hits), so that each is tested as a table without a match.
#pragma once

#include "player/reglasSalud.hpp"

#include <cstdint>
#include <string_view>

namespace rf {

enum class ColorSalud { Verde, Amarillo, Rojo };

// Green above 0.7 of the maximum, yellow above 0.4, red otherwise (both strict).
ColorSalud ColorBarraSalud(int vida, int vidaInicial);

// Health after a hit: clamped to 0 .. vidaInicial (negative damage heals up to the maximum).
int VidaTrasDanio(int vida, int danio, int vidaInicial);

// A bot throws a grenade only between these distances (both strict).
inline constexpr float kGranadaDistanciaMinima = 12;
inline constexpr float kGranadaDistanciaMaxima = 60;
bool DistanciaLanzarGranada(float d);

// A bazooka shot at something closer than this is abandoned.
inline constexpr float kBazukaDistanciaMinima = 8;

// The melee reach of a bot (strictly closer).
inline constexpr float kDistanciaGolpe = 2.2f;

// What a bot's shot does to the object hit, by its name or tag (first match wins).
enum class GolpeZombi { CabezaAgente, Jugador, CuerpoAgente, Superficie, Nada };
GolpeZombi ClasificarGolpeZombi(std::string_view nombre, std::string_view tag);

// Damage of a bot's hit on an agent's head (x1.5) or body (x3), the fraction dropped.
std::int32_t DanioZombiCabeza(std::int32_t danio);
std::int32_t DanioZombiCuerpo(std::int32_t danio);

// A chasing bot asks for a new path once its target has moved this far from the point it last
// walked to: half a metre near it, a tenth of the distance between them farther off (a far
// target's small steps change nothing about the way there).
float DistanciaRecalcularDestino(float distanciaAlBlanco);

// How long a bot may go by its last look along its eye lines to the target: 0.2 s while neither
// moved more than 5 cm, 0.1 s while neither moved more than half a metre; else it looks again.
bool VistaVigente(float segundos, float movioBot, float movioBlanco);

// A bot's reload lasts its reload time plus the shot pause plus half a second.
inline float DuracionRecarga(float tiempoRecargando, float frecuenciaDisparo) {
  return tiempoRecargando + frecuenciaDisparo + 0.5f;
}

}  // namespace rf
