// The game's component classes and per-world set-up, gathered for the app.
#pragma once

namespace rf {

class ComponentRegistry;
class World;

void registerGameComponents(ComponentRegistry& registry);
void setupGame(World& world);  // console commands of the game

}  // namespace rf
