/*
 * Chooses from a viewport point or a weapon kind what a peer shows of a shot. PlantillaImpacto
 * asks EnVista first, so its second depth test only ever judges points out of view.
 */
#include "weapons/reglasProyectiles.hpp"

namespace rf {

bool EnVista(const Vec3& v) {
  return v.x >= -kMargenVista && v.x <= 1 + kMargenVista && v.y >= -kMargenVista && v.y <= 1 + kMargenVista &&
         v.z >= -kMargenVista;
}

std::optional<std::string> PlantillaImpacto(const Vec3& vista, std::string_view tag) {
  // Strictly beyond: a depth of exactly 35 still gets the tag's own template.
  if (EnVista(vista)) return vista.z > kDistanciaGenerico ? std::string("impactoGenerico") : std::string(tag);
  // Depth is negative behind the viewer, hence both bounds.
  if (vista.z > -kDistanciaSoloSonido && vista.z < kDistanciaSoloSonido) return std::string("soloSonido");
  return std::nullopt;
}

bool EsEtiquetaImpacto(std::string_view tag) { return tag == "sangre" || EsSuperficieConImpacto(tag); }

const char* PlantillaBala(nombreArma n) {
  switch (n) {
    case nombreArma::bazuka:
    case nombreArma::lanzaGranada:
    case nombreArma::phantom: return nullptr;
    case nombreArma::revolver: return "balaRevolver";
    default: return "balaNormal";
  }
}

bool EsMisil(nombreArma n) { return n == nombreArma::bazuka || n == nombreArma::phantom; }

}  // namespace rf
