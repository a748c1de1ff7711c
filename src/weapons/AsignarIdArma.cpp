#include "weapons/AsignarIdArma.hpp"

#include "match/ControladorPartidaGlobal.hpp"
#include "platform/core/world.hpp"
#include "weapons/Arma.hpp"

namespace rf {

void AsignarIdArma::describe(TypeBuilder<AsignarIdArma>& b) { b.field("Armas", &AsignarIdArma::Armas); }

void AsignarIdArma::Awake() {
  // In SnipersOnly the map's weapons remove themselves: there is nothing to number.
  const auto* partida = world().findObjectOfType<ControladorPartidaGlobal>(true);
  if (partida && partida->modoJuego == ControladorPartidaGlobal::modosJuego::SnipersOnly) return;
  for (std::size_t i = 0; i < Armas.size(); ++i)
    if (GameObject* go = Armas[i].get())
      if (Arma* a = go->getComponent<Arma>()) a->id = static_cast<std::int32_t>(i);
}

}  // namespace rf
