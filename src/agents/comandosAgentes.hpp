// The console's view of the agents, and the bot-count cheat of the waiting room.
#pragma once

#include <string>
#include <vector>

namespace rf {

class Agente;
class World;

// agents; bots N (a host started with --cheats, in the waiting room).
void registrarComandosAgentes(World& world);

// "agent: NETID KIND health=H pos=(X, Y, Z) target=NETID|none state=STATE"
std::string lineaAgente(const Agente& agente);
std::vector<std::string> lineasAgentes(World& world);

}  // namespace rf
