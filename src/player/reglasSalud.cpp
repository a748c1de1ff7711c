/*
 * Decides health bands, overlay colour, kill credit and spawn points from the arguments alone,
 * apart from the draws taken from the caller's Random. For a respawn the points must first be
 * sorted by distance, because the index functions treat position 0 as the nearest and never see
 * the points themselves.
 */
#include "player/reglasSalud.hpp"

#include "platform/core/game_object.hpp"

#include <algorithm>
#include <limits>
#include <vector>

namespace rf {

BandaSalud BandaPorSalud(int salud) {
  if (salud > 100) return BandaSalud::Escudo;
  if (salud >= 70) return BandaSalud::Buena;
  if (salud >= 40) return BandaSalud::Regular;
  return BandaSalud::Mala;
}

// Opacity is 1 - salud / 60: 0 gives 1, 30 gives 0.5 and 50 about 0.17. Above 60 it would turn
// negative, outside the range in which the overlay shows.
Color ColorDañoBajo(int salud) { return {0.6f, 0.1f, 0.0f, 1.0f - static_cast<float>(salud) / 60.0f}; }

std::optional<std::uint32_t> AbatidorAcreditado(std::uint32_t netIdEmisor, std::uint32_t netIdPropio) {
  if (netIdEmisor == netIdPropio || netIdEmisor == kSinJugador) return std::nullopt;
  return netIdEmisor;
}

bool ConservaArmasAlMorir(ControladorPartidaGlobal::modosJuego modo) {
  return modo == modosJuego::GunGame || modo == modosJuego::SnipersOnly;
}

void OrdenarPorDistancia(std::vector<Ref<GameObject>>& puntos, const Vec3& desde) {
  auto distancia = [&](const Ref<GameObject>& p) {
    // A point gone with its scene sorts last; the walk never picks it over a live one.
    GameObject* go = p.get();
    return go ? math::distance(go->transform().position(), desde) : std::numeric_limits<float>::infinity();
  };
  std::stable_sort(puntos.begin(), puntos.end(),
                   [&](const Ref<GameObject>& a, const Ref<GameObject>& b) { return distancia(a) < distancia(b); });
}

std::optional<std::size_t> IndiceAparicion(Random& azar, std::size_t cantidad) {
  if (cantidad == 0) return std::nullopt;
  if (cantidad == 1) return 0;
  // Index 0 is left out and 4 is the cap: 3 points draw from 1 to 2, 10 points from 1 to 4.
  const int ultimo = static_cast<int>(std::min<std::size_t>(cantidad - 1, 4));
  return static_cast<std::size_t>(azar.rangeInclusive(1, ultimo));
}

std::optional<std::size_t> IndiceAparicionLibre(Random& azar, std::span<const int> ocupantes,
                                                std::optional<std::size_t> turno) {
  const std::size_t n = ocupantes.size();
  if (n <= 1) return IndiceAparicion(azar, n);
  const std::size_t cercanos = std::min<std::size_t>(n - 1, 4);
  std::vector<std::size_t> libres, lejanos;  // free among the four, free beyond them
  for (std::size_t i = 1; i < n; ++i)
    if (ocupantes[i] == 0) (i <= cercanos ? libres : lejanos).push_back(i);
  // No random draw here, so equal inputs give equal answers. With occupants {0,1,0,0,0,0} the free
  // list is 2, 3, 4, 5: turno 3 gets point 5, and turno 4 wraps to 1 + 0 % 5 = 1.
  if (turno) {
    libres.insert(libres.end(), lejanos.begin(), lejanos.end());
    if (*turno < libres.size()) return libres[*turno];
    return 1 + (*turno - libres.size()) % (n - 1);  // more players than free points: they share
  }
  if (!libres.empty()) return libres[static_cast<std::size_t>(azar.rangeInclusive(0, static_cast<int>(libres.size()) - 1))];
  if (!lejanos.empty()) return lejanos.front();
  // Reading index 1 is valid because n is at least 2 here. Ties for the lowest count are drawn at
  // random.
  int menos = ocupantes[1];
  for (std::size_t i = 2; i <= cercanos; ++i) menos = std::min(menos, ocupantes[i]);
  std::vector<std::size_t> empatados;
  for (std::size_t i = 1; i <= cercanos; ++i)
    if (ocupantes[i] == menos) empatados.push_back(i);
  return empatados[static_cast<std::size_t>(azar.rangeInclusive(0, static_cast<int>(empatados.size()) - 1))];
}

}  // namespace rf
