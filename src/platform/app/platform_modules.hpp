// The platform's component classes and per-world services, gathered for the app.
#pragma once

namespace rf {

class ComponentRegistry;
class World;

void registerPlatformComponents(ComponentRegistry& registry);
// Creates the services every world has from the start and their console commands.
void setupPlatformServices(World& world);

}  // namespace rf
