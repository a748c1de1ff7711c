/*
 * Gathers what the platform's areas contribute to a world behind two calls. One fills a
 * ComponentRegistry with component types; the other brings up services on a given World, asking
 * for some by type and leaving the rest to an area's own setup function. No state is kept here, so
 * each further world needs its own call for services.
 */
#include "platform/app/platform_modules.hpp"

#include "platform/ads/ads.hpp"
#include "platform/audio/audio_listener.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/console/console.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/haptics/haptics.hpp"
#include "platform/input/input_module.hpp"
#include "platform/nav/nav_components.hpp"
#include "platform/net/net_module.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/render/render_module.hpp"
#include "platform/tween/tween_service.hpp"
#include "platform/ui/ui_module.hpp"
#include "platform/vehicle/vehicle_components.hpp"
#include "platform/vehicle/vehicle_console.hpp"

namespace rf {

// Each platform area adds its registration here, one line each.
void registerPlatformComponents(ComponentRegistry& registry) {
  registry.add<AudioSource>().add<AudioListener>();
  registerUiComponents(registry);
  registerInputComponents(registry);
  registerRenderComponents(registry);
  registerNetComponents(registry);
  registerPhysicsComponents(registry);
  registerNavigationComponents(registry);
  registerVehicleComponents(registry);
}

// Console comes up first, ahead of addVehicleCommands and the area setups.
void setupPlatformServices(World& world) {
  world.service<Console>();
  world.service<Preferences>();
  world.service<TweenService>();
  world.service<AudioSystem>();
  world.service<Haptics>();
  setupUi(world);
  setupInput(world);
  setupRenderServices(world);
  setupNet(world);
  world.service<Physics>();
  world.service<Navigation>();
  addVehicleCommands(world);
  world.service<Ads>();
}

}  // namespace rf
