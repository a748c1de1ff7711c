// The rules of what a peer shows of a shot, apart from any scene: which impact template a point
// in its own view gets, which weapons' muzzle effects are in view, which bullet a kind fires.
#pragma once

#include "platform/math/math.hpp"
#include "weapons/reglasArmas.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace rf {

inline constexpr float kMargenVista = 0.1f;       // view units around the screen still "in view"
inline constexpr float kDistanciaGenerico = 35;  // beyond this a visible impact is the generic one
inline constexpr float kDistanciaSoloSonido = 8;  // out of view, closer than this it is only heard

// `vista` is the point in the viewer's viewport: x and y in view units, z the depth in front.
bool EnVista(const Vec3& vista);
// The pool template of an impact of `tag` seen at `vista`; none when it is not shown at all.
std::optional<std::string> PlantillaImpacto(const Vec3& vista, std::string_view tag);
// The tags a client may name in an impact: the surfaces and blood.
bool EsEtiquetaImpacto(std::string_view tag);
// The visible bullet's pool for a hit-scan kind; null for the kinds that launch something else.
const char* PlantillaBala(nombreArma n);
bool EsMisil(nombreArma n);

}  // namespace rf
