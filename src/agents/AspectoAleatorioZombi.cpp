/*
 * Leaves one random head, body and pair of legs active on each zombie as it awakes, drawing from
 * the three lists independently.
 */
#include "agents/AspectoAleatorioZombi.hpp"

#include "platform/core/world.hpp"

namespace rf {

namespace {

void mostrarUno(World& world, const std::vector<Ref<GameObject>>& variantes) {
  if (variantes.empty()) return;
  // The upper bound is excluded: three variants give 0, 1 or 2. An empty list has returned
  // already, as it has no index to draw.
  const int elegido = world.random().range(0, static_cast<int>(variantes.size()));
  for (std::size_t i = 0; i < variantes.size(); ++i)
    if (GameObject* v = variantes[i].get()) v->setActive(static_cast<int>(i) == elegido);
}

}  // namespace

void AspectoAleatorioZombi::describe(TypeBuilder<AspectoAleatorioZombi>& b) {
  b.field("tiposCabezas", &AspectoAleatorioZombi::tiposCabezas)
      .field("tiposCuerpos", &AspectoAleatorioZombi::tiposCuerpos)
      .field("tiposPiernas", &AspectoAleatorioZombi::tiposPiernas);
}

void AspectoAleatorioZombi::Awake() {
  mostrarUno(world(), tiposCabezas);
  mostrarUno(world(), tiposCuerpos);
  mostrarUno(world(), tiposPiernas);
}

}  // namespace rf
