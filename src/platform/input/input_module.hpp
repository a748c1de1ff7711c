// The input area's part of the app: its component classes and a world's input service.
#pragma once

namespace rf {

class ComponentRegistry;
class World;

void registerInputComponents(ComponentRegistry& registry);
void setupInput(World& world);

}  // namespace rf
