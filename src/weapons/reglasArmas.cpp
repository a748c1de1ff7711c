/*
 * Holds the weapon rules as functions that depend only on their arguments and constant tables.
 * Kind names convert both ways through one table indexed by the enum value. The ammunition and
 * pick-up functions return the new amounts or a decision and change nothing themselves, so the
 * caller must apply the result.
 */
#include "weapons/reglasArmas.hpp"

#include <algorithm>
#include <array>

namespace rf {

namespace {

// The order must follow the values of nombreArma, since the index is the kind; a swapped pair
// would rename weapons in both directions.
constexpr std::array<const char*, kTiposArma> kNombres = {
    "bazuka",  "dmr",     "escopeta", "francotirador", "lanzaGranada",        "m4",
    "phantom", "pistola", "revolver", "uzi",           "francotiradorLigero", "ak47"};

constexpr const char* kSuperficies[] = {"concreto", "ladrillo", "metal",  "pasto",   "vidrio",
                                        "agua",     "madera",   "tierra", "plastico"};

}  // namespace

std::span<const char* const> enumNames(nombreArma) { return kNombres; }

const char* NombreTipoArma(nombreArma n) {
  // A negative value becomes a huge unsigned one, so the single upper test catches both ends.
  const auto i = static_cast<std::size_t>(n);
  return i < kNombres.size() ? kNombres[i] : "?";
}

std::optional<nombreArma> TipoArmaPorNombre(std::string_view nombre) {
  for (std::size_t i = 0; i < kNombres.size(); ++i)
    if (nombre == kNombres[i]) return static_cast<nombreArma>(i);
  // Matching is exact, including capitals: "lanzagranada" finds nothing.
  return std::nullopt;
}

RasgosArma RasgosDe(nombreArma n) {
  switch (n) {
    case nombreArma::bazuka:
      return {Disparo::Misil, 1, 0, false, "misilBazuka"};
    case nombreArma::phantom:
      return {Disparo::Misil, 1, 0, false, "misilPhantom"};
    case nombreArma::lanzaGranada:
      return {Disparo::Granada, 0, 0, false, ""};
    // The only kind with several pellets and a limited range.
    case nombreArma::escopeta:
      return {Disparo::Rayo, 5, kAlcanceEscopeta, false, ""};
    case nombreArma::francotirador:
      return {Disparo::Rayo, 1, 0, false, ""};
    case nombreArma::revolver:
      return {Disparo::Rayo, 1, 0, true, "balaRevolver"};
    // Kinds not listed above, such as m4, uzi and ak47, share this; a newly added kind lands here
    // too.
    default:
      return {Disparo::Rayo, 1, 0, true, "balaNormal"};
  }
}

// Player 7 with index 1 gets 7 x 100 + 1000 + 1 = 1701. Ids of different players stay apart only
// while the index is from 0 to 99.
std::int32_t IdArmaJugador(std::uint32_t netId, int indice) {
  // Network ids are small; the product stays far below the int32 range for any real match.
  return static_cast<std::int32_t>(netId) * 100 + kIdPrimeraCopia + indice;
}

// On a ladder of 5, 4 kills give position 4 and 5 kills give none; a negative count is taken as 0.
std::optional<int> PeldañoGunGame(int abatidos, int largoEscalera) {
  if (abatidos < 0) abatidos = 0;
  if (abatidos >= largoEscalera) return std::nullopt;
  return abatidos;
}

// Multiplied in 64 bits so that a large damage cannot overflow before the division; 25 gives 75 /
// 2 = 37.
std::int32_t DañoCabeza(std::int32_t daño) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(daño) * 3 / 2);
}
std::int32_t DañoConductor(std::int32_t daño) { return daño / 4; }

bool EsSuperficieConImpacto(std::string_view tag) {
  return std::find(std::begin(kSuperficies), std::end(kSuperficies), tag) != std::end(kSuperficies);
}

// With 10 of 30 loaded, a reserve of 50 gives 30 and 30, while a reserve of 15 is used up and
// gives 25 and 0.
Municion MunicionTrasRecargar(Municion m, int maximaActual) {
  const int falta = maximaActual - m.actual;
  if (falta <= 0 || m.reserva <= 0) return m;
  if (falta < m.reserva) return {maximaActual, m.reserva - falta};
  return {m.actual + m.reserva, 0};
}

std::optional<int> ReservaTrasAgregar(int reserva, int maximaReserva, int municion) {
  if (reserva >= maximaReserva) return std::nullopt;
  // 80 of 100 plus 50 gives 100, the surplus being lost. The sum is wide so it cannot overflow,
  // and a negative amount adds nothing.
  return std::min<long long>(maximaReserva, static_cast<long long>(reserva) + std::max(municion, 0));
}

// The first rule that matches wins, so their order matters: a busy primary refuses even ammunition
// of its own kind, and the secondary is compared only when two weapons are carried.
Recogida DecidirRecogida(const EstadoRecogida& e, nombreArma arma) {
  if (e.armas <= 0) return Recogida::ComoPrincipal;
  if (e.principalOcupada || !e.principal) return Recogida::Nada;
  if (arma == *e.principal) return Recogida::MunicionPrincipal;
  if (e.armas == 1) return Recogida::PrincipalAEspalda;
  if (e.secundaria && arma == *e.secundaria) return Recogida::MunicionSecundaria;
  return Recogida::SoltarPrincipal;
}

bool EmpiezaConFrancotirador(ControladorPartidaGlobal::modosJuego modo) {
  return modo == ControladorPartidaGlobal::modosJuego::SnipersOnly;
}

bool ModoSinArmasEnMapa(ControladorPartidaGlobal::modosJuego modo) {
  return modo == ControladorPartidaGlobal::modosJuego::SnipersOnly ||
         modo == ControladorPartidaGlobal::modosJuego::GunGame;
}

}  // namespace rf
