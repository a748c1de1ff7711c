#include "platform/app/platform_modules.hpp"

#include "platform/console/console.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"

namespace rf {

// Each platform area adds its registration here, one line each.
void registerPlatformComponents(ComponentRegistry& registry) { (void)registry; }

void setupPlatformServices(World& world) { world.service<Console>(); }

}  // namespace rf
