/*
 * Turns plain numbers and names into the decisions agents act on: health after a hit and its bar
 * colour, grenade range, what a shot struck, when to ask for a new path and how long a look stays
 * valid. The functions hold no state between calls.
 */
#include "agents/reglasAgentes.hpp"

#include "weapons/reglasArmas.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

ColorSalud ColorBarraSalud(int vida, int vidaInicial) {
  if (vida > 0.7 * static_cast<double>(vidaInicial)) return ColorSalud::Verde;
  if (vida > 0.4 * static_cast<double>(vidaInicial)) return ColorSalud::Amarillo;
  return ColorSalud::Rojo;
}

int VidaTrasDanio(int vida, int danio, int vidaInicial) {
  // Widened before subtracting, so a very large negative danio cannot overflow int. With vida 30,
  // danio 50 and vidaInicial 100 the result is -20, clamped to 0.
  const long long v = static_cast<long long>(vida) - danio;
  return static_cast<int>(std::clamp<long long>(v, 0, std::max(0, vidaInicial)));
}

bool DistanciaLanzarGranada(float d) { return d > kGranadaDistanciaMinima && d < kGranadaDistanciaMaxima; }

GolpeZombi ClasificarGolpeZombi(std::string_view nombre, std::string_view tag) {
  if (nombre == "cabeza") return GolpeZombi::CabezaAgente;
  if (nombre == "miraRoja") return GolpeZombi::Jugador;
  if (nombre == "dragon(Clone)" || nombre == "TorretaCollider" || nombre == "cuerpo") return GolpeZombi::CuerpoAgente;
  if (tag == "jugador") return GolpeZombi::Jugador;
  if (EsSuperficieConImpacto(tag)) return GolpeZombi::Superficie;
  return GolpeZombi::Nada;
}

float DistanciaRecalcularDestino(float distanciaAlBlanco) {
  // At 30 the result is 3; below 5 the 0.5 floor takes over, also for a non-finite distance.
  return std::max(0.5f, 0.1f * (std::isfinite(distanciaAlBlanco) ? distanciaAlBlanco : 0.0f));
}

bool VistaVigente(float segundos, float movioBot, float movioBlanco) {
  // Written as a negation so that NaN is rejected along with negative ages.
  if (!(segundos >= 0)) return false;
  const float movio = std::max(movioBot, movioBlanco);
  if (segundos < 0.2f && movio < 0.05f) return true;
  return segundos < 0.1f && movio < 0.5f;
}

std::int32_t DanioZombiCabeza(std::int32_t danio) { return static_cast<std::int32_t>(danio * 1.5); }
std::int32_t DanioZombiCuerpo(std::int32_t danio) { return static_cast<std::int32_t>(danio * 3.0); }

}  // namespace rf
