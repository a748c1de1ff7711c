/*
 * Builds and removes scoreboard rows, finding each part by its path in the object hierarchy.
 * Creation goes from the list to the template to the new row, and each step that fails returns
 * what was gathered so far. Parts missing from a template give null texts or are passed over.
 */
#include "match/filaMarcador.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/text.hpp"

namespace rf {

namespace {

constexpr const char* kLista = "View - pausa/Estadisticas/contenedorLista/lista";
constexpr const char* kTituloColina = "View - pausa/Estadisticas/TablaEstadisticasTitulo/raiz/tiempoColina";

}  // namespace

Text* textoBajo(GameObject* raiz, std::string_view ruta) {
  if (!raiz) return nullptr;
  Transform* t = raiz->transform().find(ruta);
  return t ? t->gameObject().getComponent<Text>() : nullptr;
}

void mostrarBajo(GameObject& raiz, std::string_view ruta, bool visible) {
  if (Transform* t = raiz.transform().find(ruta)) t->gameObject().setActive(visible);
}

void QuitarFilaMarcador(World& world, GameObject* go) {
  if (!go) return;
  go->transform().setParent(nullptr, false);
  go->setActive(false);
  world.destroy(go);
}

FilaMarcador CrearFilaMarcador(World& world, GameObject* masterCanvas, const Template& plantilla,
                               const std::string& nombre, bool propia, bool colina, const std::string& quien) {
  FilaMarcador f;
  Transform* lista = masterCanvas ? masterCanvas->transform().find(kLista) : nullptr;
  if (!lista) {
    world.log().warning("scoreboard: no row container '" + std::string(kLista) + "' under the master canvas");
    return f;
  }
  // Recorded before the template is checked, so a result may carry a list but no row; callers have
  // to test fila, not lista.
  f.lista = &lista->gameObject();
  if (!plantilla) {
    world.log().warning("scoreboard: " + quien + " has no row template");
    return f;
  }
  GameObject* nueva = world.instantiate(plantilla, lista);
  if (!nueva) return f;
  nueva->transform().setLocalScale({1, 1, 1});
  // Removing the cell detaches it at once, so the row is already without it when the texts are
  // looked up below.
  if (!colina)
    if (Transform* celda = nueva->transform().find("raiz/tiempoColina")) QuitarFilaMarcador(world, &celda->gameObject());
  // The column's heading lives on the canvas, not in the row, so each new row sets it again to
  // match its own cells.
  mostrarBajo(*masterCanvas, kTituloColina, colina);
  nueva->setName(nombre);
  f.fila = nueva;
  f.nombre = textoBajo(nueva, "nombre");
  f.abatidos = textoBajo(nueva, "raiz/abatidos");
  f.muertes = textoBajo(nueva, "raiz/muertes");
  // These pointers belong to the row's objects and must not be used once the row is destroyed.
  f.tiempoColina = colina ? textoBajo(nueva, "raiz/tiempoColina") : nullptr;
  if (f.nombre) f.nombre->text = nombre;
  mostrarBajo(*nueva, "fondoLocal", propia);
  mostrarBajo(*nueva, "fondoRemoto", !propia);
  return f;
}

}  // namespace rf
