// A row of the in-match scoreboard, made the same way for players and bots: from its template, at
// the end of the list under the master canvas, its hill cell kept only in KingOfTheHill.
#pragma once

#include "platform/core/field_codec.hpp"

#include <string>
#include <string_view>

namespace rf {

class GameObject;
class Text;
class World;

struct FilaMarcador {
  GameObject* fila = nullptr;  // null when the list or the template is missing (logged)
  GameObject* lista = nullptr;
  Text* nombre = nullptr;
  Text* abatidos = nullptr;
  Text* muertes = nullptr;
  Text* tiempoColina = nullptr;  // null outside KingOfTheHill
};

// `propia`: the local player's own row (its own background); `quien` names the owner in messages.
FilaMarcador CrearFilaMarcador(World& world, GameObject* masterCanvas, const Template& plantilla,
                               const std::string& nombre, bool propia, bool colina, const std::string& quien);
// The text, or the object to show or hide, at `ruta` under `raiz` (null or nothing when absent).
Text* textoBajo(GameObject* raiz, std::string_view ruta);
void mostrarBajo(GameObject& raiz, std::string_view ruta, bool visible);

// Out of the list at once (sorting and counting never see it again), destroyed at frame end.
void QuitarFilaMarcador(World& world, GameObject* fila);

}  // namespace rf
