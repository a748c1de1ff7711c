/*
 * Maps option texts and display widths to screen sizes and drop-down positions. Options are
 * dropped from the top of the list on narrower displays, so an option's index depends on how many
 * are kept.
 */
#include "match/reglasResolucion.hpp"

namespace rf {

namespace {

// The height that keeps the aspect ratio at a new width, truncated, in exact integer arithmetic.
int altoProporcional(int ancho, int alto, int anchoNuevo) {
  // Multiplies before dividing, in 64 bits so that the product cannot overflow: 1366x768 at width
  // 1280 gives 719.
  return static_cast<int>(static_cast<long long>(alto) * anchoNuevo / ancho);
}

}  // namespace

std::optional<int> AnchoObjetivo(std::string_view valor) {
  constexpr std::array<int, 3> anchos{1920, 1280, 854};
  for (std::size_t i = 0; i < kOpcionesResolucion.size(); ++i)
    if (valor == kOpcionesResolucion[i]) return anchos[i];
  return std::nullopt;
}

Vec2 MejorResolucionPara(int w, int h) {
  // A 2560x1440 display gives 1920x1080; narrower ones keep their own size.
  if (w >= 1920)
    return {1920.0f, static_cast<float>(static_cast<double>(h) * 1920.0 / static_cast<double>(w))};
  return {static_cast<float>(w), static_cast<float>(h)};
}

int OpcionesOfrecidas(int w) {
  if (w >= 1920) return 3;
  if (w < 1280) return 1;
  return 2;
}

std::optional<int> IndiceResolucionInicial(std::string_view guardada, int n) {
  const int ultimo = n - 1;  // "480p (low)" is always the last option kept
  // Index 1 of three and index 0 of two are both 720p; a single option leaves just index 0.
  if (guardada.empty()) return n == 3 ? 1 : 0;
  // Also holds when 1080p was dropped: the highest option kept is chosen then.
  if (guardada == kOpcionesResolucion[0]) return 0;
  if (guardada == kOpcionesResolucion[1]) {
    if (n == 1) return std::nullopt;
    return n == 3 ? 1 : 0;
  }
  if (guardada == kOpcionesResolucion[2]) {
    if (n == 1) return std::nullopt;
    return ultimo;
  }
  return std::nullopt;
}

std::optional<TamañoPantalla> ResolucionPara(std::string_view valor, TamañoPantalla actual, Vec2 mejor) {
  if (valor == kResolucionNativa) return TamañoPantalla{static_cast<int>(mejor.x), static_cast<int>(mejor.y)};
  const std::optional<int> objetivo = AnchoObjetivo(valor);
  if (!objetivo) return std::nullopt;
  // Never scales up: a screen 1280 wide asked for 720p keeps its size. Returning here also keeps a
  // zero width from reaching the division.
  if (actual.ancho < *objetivo + 1 || actual.ancho <= 0) return actual;
  return TamañoPantalla{*objetivo, altoProporcional(actual.ancho, actual.alto, *objetivo)};
}

}  // namespace rf
