// The screen-resolution rules of the match settings, as pure functions of the display size, so
// that every table of them is tested without a screen.
#pragma once

#include "platform/math/math.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace rf {

// The resolution drop-down's options, in their order, and the value meaning "best supported".
inline constexpr std::array<const char*, 3> kOpcionesResolucion{"1080p (high)", "720p (medium)", "480p (low)"};
inline constexpr const char* kResolucionNativa = "nativa";

struct TamañoPantalla {
  int ancho = 0;
  int alto = 0;
  bool operator==(const TamañoPantalla&) const = default;
};

// Target width of one option; nullopt for any other text.
std::optional<int> AnchoObjetivo(std::string_view valor);
// "nativa" for a display w x h: at most 1920 wide, same aspect ratio.
Vec2 MejorResolucionPara(int w, int h);
// How many options the drop-down keeps (the highest ones go first on narrower displays).
int OpcionesOfrecidas(int w);
// The option to select among `n` kept ones for the stored "resolucion" (empty when none is
// stored); nullopt leaves the drop-down as it is.
std::optional<int> IndiceResolucionInicial(std::string_view guardada, int n);
// The screen size `valor` asks for on a screen of `actual`; nullopt when `valor` changes nothing.
std::optional<TamañoPantalla> ResolucionPara(std::string_view valor, TamañoPantalla actual, Vec2 mejor);

}  // namespace rf
