// The console's door to the players: `hurt NETID AMOUNT` (a cheat: damage on the networked
// path, as a shot would do it), `status` (the match line, then one line per player object) and
// `motion` (the local player's ground moves).
#pragma once

#include <string>

namespace rf {

class ControladorJugador;
class VidaJugador;
class World;

void registrarComandosJugador(World& world);

// "status: player 3 health=100 pos=(1.0, 2.0, 3.0) state=alive pitch=-10.0 yaw=90.0"
std::string lineaEstadoJugador(const VidaJugador& vida);
// "motion: player 3 grounded=1 resting=1 sweeps=40 skipped=1160"
std::string lineaMovimientoJugador(const ControladorJugador& c);

}  // namespace rf
