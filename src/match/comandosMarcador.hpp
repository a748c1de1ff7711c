// The console's view of the scoreboard, the found matches and the waiting room's list, and the
// match clock cheat.
#pragma once

#include <string>
#include <vector>

namespace rf {

class World;

// score, matches, lobby; clock MINUTES (a host started with --cheats).
void registrarComandosMarcador(World& world);

// One line per scoreboard row in the order shown: "score: NAME kills=K deaths=D hill=S".
std::vector<std::string> lineasMarcador(World& world);

}  // namespace rf
