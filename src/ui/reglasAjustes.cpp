/*
 * Maps a slider volume to mixer decibels, 70 giving -2, and prints a float independently of the
 * locale.
 */
#include "ui/reglasAjustes.hpp"

#include <charconv>

namespace rf::ajustes {

float nivelVolumenDb(float volumen) { return volumen > 0 ? volumen * 0.4f - 30 : kSilencioDb; }

std::string textoDecimal(float valor) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, valor);
  return std::string(buf, res.ptr);
}

}  // namespace rf::ajustes
