/*
 * Each remote player's object puts one entry in the waiting room's list and takes it out when
 * destroyed. The local player's object instead empties the list at its start and has the remote
 * ones already started add themselves again. They share the container's children and the count
 * text, which have to change together.
 */
#include "match/PartidaEncontrada.hpp"

#include "match/AdministradorRed.hpp"
#include "match/ControladorPartidaGlobal.hpp"
#include "match/reglasEstadisticas.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/text.hpp"

namespace rf {

namespace {

constexpr const char* kContenedor = "View - salaEspera/listaJugadores/contenedorJugadores";
constexpr const char* kCantidad = "View - salaEspera/cantidadJugadoresEncontrados";

}  // namespace

// Searches again only while a reference is missing, so it can be called before each use; false
// means there is no list to fill.
bool PartidaEncontrada::BuscarLista() {
  if (contenedorJugadores && cantidadJugadores) return true;
  auto* red = world().findObjectOfType<AdministradorRed>(true);
  GameObject* canvas = red ? red->MasterCanvas.get() : world().find("Canvas - MasterCanvas");
  if (!canvas) return false;
  if (Transform* t = canvas->transform().find(kContenedor)) contenedorJugadores = &t->gameObject();
  if (Transform* t = canvas->transform().find(kCantidad)) cantidadJugadores = t->gameObject().getComponent<Text>();
  return contenedorJugadores && cantidadJugadores;
}

void PartidaEncontrada::Start() {
  controladorModosJuego = world().findObjectOfType<ControladorPartidaGlobal>(true);
  if (!BuscarLista()) return;
  if (!isLocalPlayer()) {
    AgregarEntrada();
    return;
  }
  // Walks a copy, because setParent changes the container's children during the loop.
  for (Transform* entrada : std::vector<Transform*>(contenedorJugadores->transform().children())) {
    entrada->setParent(nullptr, false);
    world().destroy(&entrada->gameObject());
  }
  cantidadJugadores->text.assign(1, '0');  // a literal here trips a false -Wrestrict in GCC 12 at -O3
  // On a client the objects of the players already there may start before its own: the list
  // the own start just emptied takes them back.
  for (PartidaEncontrada* otro : world().findObjectsOfType<PartidaEncontrada>(true))
    if (otro != this && otro->started() && !otro->isLocalPlayer()) otro->AgregarEntrada();
}

void PartidaEncontrada::AgregarEntrada() {
  if (!BuscarLista() || !jugadorConectado) return;
  // An entry still in the container is neither duplicated nor counted twice; one detached by the
  // local player's Start fails this test and is made anew.
  if (clonJugadorConectado && clonJugadorConectado->transform().parent() == &contenedorJugadores->transform()) return;
  GameObject* entrada = world().instantiate(jugadorConectado, &contenedorJugadores->transform());
  if (!entrada) return;
  entrada->transform().setLocalScale({1, 1, 1});
  const std::string nombre = "jugador" + std::to_string(netId());
  entrada->setName(nombre);
  if (Text* t = entrada->getComponentInChildren<Text>(true)) t->text = "Jugador " + std::to_string(netId());
  clonJugadorConectado = entrada;
  SumarCantidad(1);
}

void PartidaEncontrada::SumarCantidad(int cambio) {
  // The text itself is the counter: "2" with a `cambio` of -1 becomes "1".
  if (Text* t = cantidadJugadores.get()) t->text = std::to_string(ValorCelda(t->text) + cambio);
}

void PartidaEncontrada::OnDestroy() {
  GameObject* entrada = clonJugadorConectado.get();
  // Without an entry, as for the local player, nothing was counted, so the count is left alone.
  if (!entrada) return;
  SumarCantidad(-1);
  entrada->transform().setParent(nullptr, false);
  world().destroy(entrada);
}

}  // namespace rf
