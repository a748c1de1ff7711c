// The console's door to the players: `hurt NETID AMOUNT` (a cheat: damage on the networked
// path, as a shot would do it) and `status` (the match line, then one line per player object).
#pragma once

#include <string>

namespace rf {

class VidaJugador;
class World;

void registrarComandosJugador(World& world);

// "status: player 3 health=100 pos=(1.0, 2.0, 3.0) state=alive pitch=-10.0 yaw=90.0"
std::string lineaEstadoJugador(const VidaJugador& vida);

}  // namespace rf
