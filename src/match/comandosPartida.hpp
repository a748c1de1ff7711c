// The console's door to the match manager: the operations the menu buttons call, and a status
// line that can repeat every few seconds of game time (a headless host prints it).
#pragma once

#include "platform/core/service.hpp"

#include <string>

namespace rf {

class AdministradorRed;
class World;

// The match manager, for console commands; a console error when this scene has none.
AdministradorRed& administrador(World& world);

// host, host_alone, search, join IP, disconnect, status, watch SECONDS.
void registrarComandosPartida(World& world);

// One line describing the match on this peer: scene, game time, role, mode, players.
std::string lineaEstadoPartida(World& world);

// Prints lineaEstadoPartida every `intervalo` seconds of game time while it is above 0.
class MonitorPartida : public Service {
public:
  explicit MonitorPartida(World& world) : Service(world) {}
  void vigilar(double intervalo);
  void lateFrame() override;

private:
  double intervalo_ = 0;
  double siguiente_ = 0;  // game time of the next line
};

}  // namespace rf
