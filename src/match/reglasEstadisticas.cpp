/*
 * Computes kill streaks, row order, cell values and displayable network text without touching any
 * shared state. Bad input does not throw: it falls back to a default value or an empty optional.
 */
#include "match/reglasEstadisticas.hpp"

#include "platform/net/net_address.hpp"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace rf {

int RachaTrasAbatir(int rachaActual, double horaUltimoAbatido, double ahora) {
  // With a streak of 2 and the last kill at 10, a kill at 15.9 gives 3, while one at 16 starts
  // again at 1.
  if (rachaActual != 0 && ahora - horaUltimoAbatido < kVentanaRacha) return rachaActual + 1;
  return 1;
}

const char* PopupRacha(int racha) {
  switch (racha) {
    case 1: return "kill1";
    case 2: return "kill2";
    case 3: return "kill3";
    case 4: return "kill4";
    default: return racha >= 5 ? "superKill" : "kill1";
  }
}

std::vector<std::size_t> OrdenDescendente(const std::vector<int>& claves) {
  std::vector<std::size_t> orden(claves.size());
  std::iota(orden.begin(), orden.end(), std::size_t{0});
  // Sorts indices and leaves the keys alone: keys 3, 5, 3 give 1, 0, 2.
  std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) { return claves[a] > claves[b]; });
  return orden;
}

int ValorCelda(std::string_view texto) {
  int v = 0;
  const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
  // The whole cell has to be a number, so "12 " counts as 0, not 12.
  return error == std::errc{} && fin == texto.data() + texto.size() ? v : 0;
}

std::optional<std::string> IpDesdeRemitente(std::string_view remitente) {
  std::string ip;
  for (char c : remitente)
    if ((c >= '0' && c <= '9') || c == '.') ip += c;
  if (!net::isValidIpv4(ip)) return std::nullopt;
  return ip;
}

std::string TextoMostrable(std::string_view recibido, std::size_t maximo) {
  std::string s(recibido.substr(0, maximo));
  // A cut inside a multi-byte character drops that character's bytes.
  if (recibido.size() > maximo) {
    // Counts the continuation bytes at the end, then compares them with the length the lead byte
    // announces. A three-byte character cut after two bytes has one continuation byte; 3 is more
    // than 2, so both bytes go. A complete character stays.
    std::size_t i = s.size(), continuacion = 0;
    while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) --i, ++continuacion;
    if (i > 0) {
      const unsigned char lider = static_cast<unsigned char>(s[i - 1]);
      const std::size_t largo = lider >= 0xF0 ? 4 : lider >= 0xE0 ? 3 : lider >= 0xC0 ? 2 : 1;
      if (largo > continuacion + 1) s.resize(i - 1);
    }
  }
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return s;
}

}  // namespace rf
