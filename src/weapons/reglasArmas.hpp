// The rules of weapons as pure functions (kinds, ids, ammunition, damage numbers, impacts and the
// pick-up choice), so that each table of them is tested without a match.
#pragma once

#include "match/ControladorPartidaGlobal.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rf {

// The twelve weapon kinds, as every message and template names them.
enum class nombreArma : std::int32_t {
  bazuka = 0,
  dmr = 1,
  escopeta = 2,
  francotirador = 3,
  lanzaGranada = 4,
  m4 = 5,
  phantom = 6,
  pistola = 7,
  revolver = 8,
  uzi = 9,
  francotiradorLigero = 10,
  ak47 = 11,
};
inline constexpr int kTiposArma = 12;
std::span<const char* const> enumNames(nombreArma);
const char* NombreTipoArma(nombreArma n);
std::optional<nombreArma> TipoArmaPorNombre(std::string_view nombre);

// What a shot of each kind does.
enum class Disparo { Rayo, Misil, Granada };
struct RasgosArma {
  Disparo disparo = Disparo::Rayo;
  int rayos = 1;            // pellets: every one that counts does the full damage
  float alcance = 0;        // a ray counts only closer than this; 0 for no limit
  bool balaVisible = true;  // a visible bullet flies to the hit point (Part of the firing relays)
  const char* bala = "";    // the pool name of that bullet or missile
};
RasgosArma RasgosDe(nombreArma n);

// Outer pellet directions of the shotgun: this far sideways and upwards of forward.
inline constexpr float kDistanciaEntreBalas = 0.08f;
inline constexpr float kAlcanceEscopeta = 20;

// Weapon ids: map weapons are 0..n-1; a player's own copies start at netId x 100 + 1000.
inline constexpr std::int32_t kIdPrimeraCopia = 1000;
std::int32_t IdArmaJugador(std::uint32_t netId, int indice = 0);
inline bool EsCopiaJugador(std::int32_t id) { return id >= kIdPrimeraCopia; }

// The `GunGame` ladder position after `abatidos` kills: none once the ladder is done.
std::optional<int> PeldañoGunGame(int abatidos, int largoEscalera);

// Damage of one ray that counts, by what it hit.
inline constexpr std::int32_t kDañoSnipersOnly = 90;
std::int32_t DañoCabeza(std::int32_t daño);     // x 1.5, fraction dropped
std::int32_t DañoConductor(std::int32_t daño);  // / 4, toward zero

// The surface tags that show an impact; any other tag shows nothing.
bool EsSuperficieConImpacto(std::string_view tag);

// Magazine and reserve after a reload; nothing moves when the magazine is full.
struct Municion {
  int actual = 0;
  int reserva = 0;
  bool operator==(const Municion&) const = default;
};
Municion MunicionTrasRecargar(Municion m, int maximaActual);
// The reserve after taking `municion` rounds; none when the reserve is already full.
std::optional<int> ReservaTrasAgregar(int reserva, int maximaReserva, int municion);

// What holding "Equipar" at a weapon does, from the inventory alone.
enum class Recogida {
  Nada,                // refused (nothing, or busy)
  ComoPrincipal,       // none carried: it becomes the primary
  PrincipalAEspalda,   // one carried, another kind: the primary goes on the back
  SoltarPrincipal,     // two carried, a third kind: the primary is dropped first
  MunicionPrincipal,   // same kind as the primary: taken as its ammunition
  MunicionSecundaria,  // same kind as the secondary: its ammunition, then the swap
};
struct EstadoRecogida {
  int armas = 0;  // carried, 0 to 2
  std::optional<nombreArma> principal, secundaria;
  bool principalOcupada = false;  // reloading, zoomed or being dropped
};
Recogida DecidirRecogida(const EstadoRecogida& e, nombreArma arma);

// The weapon a player starts a map with in each mode but `GunGame` (which climbs its ladder).
bool EmpiezaConFrancotirador(ControladorPartidaGlobal::modosJuego modo);
// Map weapons stay on the map only outside `SnipersOnly` and `GunGame`.
bool ModoSinArmasEnMapa(ControladorPartidaGlobal::modosJuego modo);

}  // namespace rf
