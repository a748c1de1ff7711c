// The UI area's part of the app: its component classes and a world's UI services.
#pragma once

namespace rf {

class ComponentRegistry;
class World;

void registerUiComponents(ComponentRegistry& registry);
void setupUi(World& world);

}  // namespace rf
