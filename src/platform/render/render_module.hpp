// The render area's component classes and per-world services, for the app's module list.
#pragma once

namespace rf {

class ComponentRegistry;
class World;

void registerRenderComponents(ComponentRegistry& registry);
void setupRenderServices(World& world);

}  // namespace rf
