// The scoreboard's and the discovery list's rules as pure functions (streaks, popups, the order
// of the rows, the host address of a broadcast), so that each is tested as a table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

// Seconds of real time within which a kill extends the streak (strictly less).
inline constexpr double kVentanaRacha = 6;

// The streak after a kill at `ahora`, given the streak so far and the time of the last kill.
int RachaTrasAbatir(int rachaActual, double horaUltimoAbatido, double ahora);

// "kill1" .. "kill4", then "superKill" from the fifth kill of a streak on.
const char* PopupRacha(int racha);

// The row order after sorting by `claves` (in the rows' current order): descending, equal keys
// keep their previous relative order. Returns the indices of the rows in their new order.
std::vector<std::size_t> OrdenDescendente(const std::vector<int>& claves);

// A counter cell's number; a cell that holds no decimal number counts as 0.
int ValorCelda(std::string_view texto);

// The host address of a broadcast: the sender address's decimal digits and dots, in order
// ("::ffff:10.0.0.7" gives "10.0.0.7"); nothing when that is not a dotted IPv4 address.
std::optional<std::string> IpDesdeRemitente(std::string_view remitente);

// Broadcast text from the network as it may be shown: control characters become spaces and it
// is cut to `maximo` bytes (never inside a UTF-8 character).
std::string TextoMostrable(std::string_view recibido, std::size_t maximo = 64);

}  // namespace rf
