/*
 * Parses addresses strictly, octet by octet, and derives the match port from the last one.
 */
#include "match/puertoPartida.hpp"

#include <charconv>

namespace rf {

namespace {

std::optional<int> octeto(std::string_view s) {
  if (s.empty() || s.size() > 3) return std::nullopt;
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops quietly at the first character that is no digit, so the end check is what
  // refuses "7a"; it also accepts a minus sign, hence the lower bound.
  if (ec != std::errc() || end != s.data() + s.size() || v < 0 || v > 255) return std::nullopt;
  return v;
}

}  // namespace

std::optional<int> UltimaCifraIP(std::string_view ip) {
  const auto dot = ip.rfind('.');
  return octeto(dot == std::string_view::npos ? ip : ip.substr(dot + 1));
}

bool EsIPv4(std::string_view ip) {
  int pieces = 0;
  for (;;) {
    const auto dot = ip.find('.');
    if (!octeto(ip.substr(0, dot))) return false;
    ++pieces;
    if (dot == std::string_view::npos) break;
    ip.remove_prefix(dot + 1);
  }
  return pieces == 4;
}

std::optional<int> PuertoPartida(std::string_view ip) {
  if (!EsIPv4(ip)) return std::nullopt;
  return *UltimaCifraIP(ip) + kPuertoBasePartida;
}

}  // namespace rf
