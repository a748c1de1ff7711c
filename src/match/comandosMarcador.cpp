/*
 * Registers console commands that print the scoreboard, the found matches and the waiting room,
 * and one that sets the match clock. The printing ones read the texts and object names of the UI,
 * not the players' components, so they show what this peer displays. A missing container ends the
 * command with a ConsoleError, while a missing score cell only reads as "0".
 */
#include "match/comandosMarcador.hpp"

#include "match/AdministradorRed.hpp"
#include "match/BotonPartidaEncontrada.hpp"
#include "match/Estadisticas.hpp"
#include "match/comandosPartida.hpp"
#include "match/reglasEstadisticas.hpp"
#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/net/lan_discovery.hpp"
#include "platform/ui/text.hpp"

namespace rf {

namespace {

// Throws when the canvas or the path is missing, so callers get a reference they need not test.
GameObject& bajoMaster(World& world, const std::string& ruta) {
  AdministradorRed& red = administrador(world);
  Transform* t = red.MasterCanvas ? red.MasterCanvas->transform().find(ruta) : nullptr;
  if (!t) throw ConsoleError("no '" + ruta + "' under the master canvas");
  return t->gameObject();
}

// `ruta` is relative to the row; a missing object and an object without a Text both give "0", in
// the name column too.
std::string celda(GameObject& fila, std::string_view ruta) {
  Transform* t = fila.transform().find(ruta);
  Text* texto = t ? t->gameObject().getComponent<Text>() : nullptr;
  return texto ? texto->text : "0";
}

}  // namespace

// Follows the child order of `lista`, so sorting the rows changes the output order. A row whose
// cells hold 3, 1 and 20 ends in "kills=3 deaths=1 hill=20".
std::vector<std::string> lineasMarcador(World& world) {
  GameObject& lista = bajoMaster(world, "View - pausa/Estadisticas/contenedorLista/lista");
  std::vector<std::string> lineas;
  for (Transform* t : lista.transform().children()) {
    GameObject& fila = t->gameObject();
    lineas.push_back("score: " + TextoMostrable(celda(fila, "nombre")) + " kills=" + celda(fila, "raiz/abatidos") +
                     " deaths=" + celda(fila, "raiz/muertes") + " hill=" + celda(fila, "raiz/tiempoColina"));
  }
  return lineas;
}

// The handlers capture `world` by reference, so it must outlive the registered commands.
void registrarComandosMarcador(World& world) {
  Console& console = world.service<Console>();
  console.add({"score", "score", "prints the scoreboard, one line per row in the order shown", 0, 0, false,
               [&world](const ConsoleArgs&) {
                 for (const std::string& l : lineasMarcador(world)) world.log().info(l);
               }});
  console.add({"matches", "matches", "prints the matches found on the local network, one line per button", 0, 0,
               false, [&world](const ConsoleArgs&) {
                 for (const Ref<GameObject>& boton : administrador(world).listaPartidasEncontradas) {
                   auto* b = boton ? boton->getComponent<BotonPartidaEncontrada>() : nullptr;
                   // Entries whose object is gone or has no BotonPartidaEncontrada are skipped,
                   // not reported.
                   if (!b) continue;
                   // The match data is read from the object name of the child at index 1, not from
                   // a Text; without that child it prints as empty.
                   Transform* data = boton->transform().child(1);
                   const std::string texto = data ? data->gameObject().name() : std::string();
                   world.log().info("match: " + b->ip() + " " + TextoMostrable(texto, net::kMaxDiscoveryText));
                 }
               }});
  console.add({"lobby", "lobby", "prints the waiting room's player count and one line per listed player", 0, 0, false,
               [&world](const ConsoleArgs&) {
                 GameObject& cantidad = bajoMaster(world, "View - salaEspera/cantidadJugadoresEncontrados");
                 auto* t = cantidad.getComponent<Text>();
                 world.log().info("lobby: count=" + (t ? t->text : std::string("0")));
                 GameObject& lista = bajoMaster(world, "View - salaEspera/listaJugadores/contenedorJugadores");
                 // The names are those PartidaEncontrada gives its entries, such as "jugador7" for
                 // network id 7; the local player has no entry.
                 for (Transform* e : lista.transform().children())
                   world.log().info("lobby: player=" + e->gameObject().name());
               }});
  console.add({"clock", "clock MINUTES",
               "cheat: sets the match clock on every peer, 0 ends the match (host started with --cheats)", 1, 1, false,
               [&world](const ConsoleArgs& a) {
                 // Checked on each call, not at registration, so the command is listed even where
                 // it refuses to run.
                 if (world.setting("cheats") != "1") throw ConsoleError("clock needs a host started with --cheats");
                 const int minutos = a.integer(0);
                 if (minutos < 0 || minutos > 999) throw ConsoleError("MINUTES must be 0 to 999");
                 const auto todos = world.findObjectsOfType<Estadisticas>(true);
                 // The first component answers for all, since being the server is a property of
                 // the peer; an empty list means no player object exists here.
                 if (todos.empty() || !todos.front()->isServer()) throw ConsoleError("only the host in a map runs the clock");
                 // Each player's component has its own `tiempo`, so all of them are called,
                 // directly and not as a network command.
                 for (Estadisticas* e : todos) e->CmdActualizarTiempo(minutos);
                 world.log().info("clock: " + std::to_string(minutos) + " minutes");
               }});
}

}  // namespace rf
