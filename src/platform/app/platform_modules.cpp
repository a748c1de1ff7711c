#include "platform/app/platform_modules.hpp"

#include "platform/audio/audio_listener.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/console/console.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/haptics/haptics.hpp"
#include "platform/net/network_discovery.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_manager.hpp"
#include "platform/net/network_system.hpp"
#include "platform/net/network_transform.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/tween/tween_service.hpp"

namespace rf {

// Each platform area adds its registration here, one line each.
void registerPlatformComponents(ComponentRegistry& registry) {
  registry.add<AudioSource>().add<AudioListener>();
  registry.add<NetworkManager>().add<NetworkIdentity>().add<NetworkTransform>().add<NetworkDiscovery>();
}

void setupPlatformServices(World& world) {
  world.service<Console>();
  world.service<Preferences>();
  world.service<TweenService>();
  world.service<AudioSystem>();
  world.service<Haptics>();
  world.service<NetworkSystem>();
}

}  // namespace rf
