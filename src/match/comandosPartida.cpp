/*
 * Turns typed console commands into calls on the scene's match manager and builds the one-line
 * state report. The match commands look the manager up when they run, not when they are
 * registered, so a scene change between the two does no harm, and without a manager they end in a
 * console error. The same report line serves the single status command and the repeating monitor,
 * which watch arms and the frame loop then drives.
 */
#include "match/comandosPartida.hpp"

#include "match/AdministradorRed.hpp"
#include "match/ControladorPartidaGlobal.hpp"
#include "match/puertoPartida.hpp"
#include "platform/console/console.hpp"
#include "platform/core/world.hpp"

#include <cstdio>
#include <functional>

namespace rf {

AdministradorRed& administrador(World& world) {
  auto* red = world.findObjectOfType<AdministradorRed>(true);
  if (!red) throw ConsoleError("no match manager in this scene (the menu has it)");
  return *red;
}

// Role, mode and minutes are added only when the scene holds the object that knows them, so this
// works without a match manager too and does not throw as administrador does.
std::string lineaEstadoPartida(World& world) {
  char tiempo[32];
  std::snprintf(tiempo, sizeof tiempo, "%.1f", world.time().time);
  std::string linea = "status: scene=" + world.activeSceneName() + " t=" + tiempo;
  if (auto* red = world.findObjectOfType<AdministradorRed>(true)) {
    linea += " role=" + red->rolRed();
    linea += std::string(" jugador=") + (red->jugador ? "yes" : "no");
    linea += std::string(" finJuego=") + (red->finJuego ? "yes" : "no");
  }
  if (auto* partida = world.findObjectOfType<ControladorPartidaGlobal>(true)) {
    linea += std::string(" mode=") + ControladorPartidaGlobal::nombreModo(partida->modoJuego);
    linea += " minutes=" + std::to_string(partida->GetTiempoPartida());
  }
  linea += " players=" + std::to_string(world.findGameObjectsWithTag("jugador").size());
  return linea;
}

// The first line comes one full interval from now, not at once. Zero or a negative value stops the
// monitor.
void MonitorPartida::vigilar(double intervalo) {
  intervalo_ = intervalo > 0 ? intervalo : 0;
  siguiente_ = world().time().time + intervalo_;
}

void MonitorPartida::lateFrame() {
  // The tiny tolerance lets a frame whose time falls a rounding error short of the due time still
  // print.
  if (intervalo_ <= 0 || world().time().time + 1e-9 < siguiente_) return;
  // Stepping from the due time, not from now, keeps the rhythm from drifting.
  siguiente_ += intervalo_;
  // After a long frame the missed lines are dropped, not printed in a burst: with interval 2, due
  // time 10 and the clock at 15, the step gives 12, which is past, so the next line is due at 17.
  if (siguiente_ <= world().time().time) siguiente_ = world().time().time + intervalo_;
  world().log().info(lineaEstadoPartida(world()));
}

void registrarComandosPartida(World& world) {
  Console& console = world.service<Console>();
  // Builds a command without arguments from a member function pointer; op is captured by value
  // because the command outlives this call.
  auto sin = [&world](const char* nombre, const char* ayuda, void (AdministradorRed::*op)()) {
    return Console::Command{nombre, nombre, ayuda, 0, 0, false,
                            [&world, op](const ConsoleArgs&) { (administrador(world).*op)(); }};
  };
  console.add(sin("host", "hosts a match others can join (the menu's host button)", &AdministradorRed::StartHostGame));
  console.add(sin("host_alone", "hosts a match for this device alone", &AdministradorRed::StartHostGameAlone));
  console.add(sin("search", "opens the search for matches on the local network", &AdministradorRed::Unirme));
  console.add(sin("disconnect", "leaves the match (stops client and host)", &AdministradorRed::Desconectar));
  console.add({"join", "join IP", "joins the host at a dotted IPv4 address", 1, 1, false, [&world](const ConsoleArgs& a) {
                 if (!EsIPv4(a[0])) throw ConsoleError("'" + a[0] + "' is not a dotted IPv4 address");
                 administrador(world).JoinGame(a[0]);
               }});
  console.add({"status", "status", "prints the match state of this peer", 0, 0, false,
               [&world](const ConsoleArgs&) { world.log().info(lineaEstadoPartida(world)); }});
  console.add({"watch", "watch SECONDS", "prints the match state every SECONDS of game time (0 stops)", 1, 1, false,
               [&world](const ConsoleArgs& a) {
                 const float s = a.number(0);
                 // Written as a negated comparison so that NaN is refused too.
                 if (!(s >= 0) || s > 3600) throw ConsoleError("SECONDS must be 0 to 3600");
                 world.service<MonitorPartida>().vigilar(s);
               }});
}

}  // namespace rf
