#include "game_components.hpp"

#include "match/preloader.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"

namespace rf {

// Each game subsystem adds its component classes here.
void registerGameComponents(ComponentRegistry& registry) { registry.add<preloader>(); }

void setupGame(World& world) { (void)world; }

}  // namespace rf
