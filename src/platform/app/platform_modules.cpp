#include "platform/app/platform_modules.hpp"

#include "platform/console/console.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input_module.hpp"
#include "platform/ui/ui_module.hpp"

namespace rf {

// Each platform area adds its registration here, one line each.
void registerPlatformComponents(ComponentRegistry& registry) {
  registerUiComponents(registry);
  registerInputComponents(registry);
}

void setupPlatformServices(World& world) {
  world.service<Console>();
  setupUi(world);
  setupInput(world);
}

}  // namespace rf
