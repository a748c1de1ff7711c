// The networking area's part of the app: its component classes and a world's network service.
#pragma once

namespace rf {

class ComponentRegistry;
class World;

void registerNetComponents(ComponentRegistry& registry);
void setupNet(World& world);

}  // namespace rf
