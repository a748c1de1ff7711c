// The rules of a player's health as pure functions (bands, overlays, flash, spawn choice, kill
// credit), so that each table of them is tested without a match.
#pragma once

#include "match/ControladorPartidaGlobal.hpp"
#include "platform/core/object.hpp"
#include "platform/core/random.hpp"
#include "platform/math/math.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rf {

class GameObject;

// The network id that stands for no player at all (environment, contact, turret explosions).
inline constexpr std::uint32_t kSinJugador = 9999;

enum class BandaSalud { Escudo, Buena, Regular, Mala };

// The most health a player can have: full health with the shield.
inline constexpr int kSaludMaxima = 200;
// The most one hit can take: all of it. No weapon, car or hazard does more; a client claiming
// more is clamped to it by the host.
inline constexpr int kDañoMaximoPorGolpe = kSaludMaxima;

// Above 100 the shield; 70 to 100 good; 40 to 69 fair; below 40 bad.
BandaSalud BandaPorSalud(int salud);

// The red low-health overlay shows at 50 or less, more opaque as health falls (1 at 0).
inline bool MuestraDañoBajo(int salud) { return salud <= 50; }
Color ColorDañoBajo(int salud);

// Seconds of the white flash of a hit: a heavy hit (70 or more) holds full strength 0.5 s more.
inline float DuracionDestello(int daño) { return daño >= 70 ? 1.5f : 1.0f; }

// The id to credit with a kill: nobody for self-damage (own grenade, the zone) and for the
// no-player sentinel (hazards).
std::optional<std::uint32_t> AbatidorAcreditado(std::uint32_t netIdEmisor, std::uint32_t netIdPropio);

// GunGame and SnipersOnly keep the weapons through a death: none dropped, none given back.
bool ConservaArmasAlMorir(ControladorPartidaGlobal::modosJuego modo);

// Spawn points sorted nearest first (a stable sort: equal distances keep their order).
void OrdenarPorDistancia(std::vector<Ref<GameObject>>& puntos, const Vec3& desde);
// The spawn index a respawn walks to among `cantidad` points sorted nearest first: uniformly
// one of the four after the nearest. With fewer than 5 points, one of those after the nearest;
// with one, that one; none with no points.
std::optional<std::size_t> IndiceAparicion(Random& azar, std::size_t cantidad);
// The same choice, kept off points other players stand on (`ocupantes[i]`: players at point i,
// the points sorted nearest first; the nearest is still never chosen while there are two):
// uniformly one of the free points among the four after the nearest; with none of them free, the
// nearest free point beyond them; with every point taken, the least crowded of the four.
// `turno`: this player's place among players that start together from one spot (a map's first
// placement), who cannot see each other's choices: the turno-th free point in that order, the
// same on every peer, so that no two of them pick the same.
std::optional<std::size_t> IndiceAparicionLibre(Random& azar, std::span<const int> ocupantes,
                                                std::optional<std::size_t> turno = std::nullopt);

}  // namespace rf
