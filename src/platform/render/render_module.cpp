// Registration of the render area's components and services.
#include "platform/render/render_module.hpp"

#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/environment.hpp"
#include "platform/render/light.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/post_process_volume.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace rf {

// Adds the render area's component types to a registry and, as a separate step, brings up its
// service in a world. The types are per registry, the service per world.
void registerRenderComponents(ComponentRegistry& registry) {
  registry.add<Camera>()
      .add<MeshRenderer>()
      .add<SpriteRenderer>()
      .add<LineRenderer>()
      .add<Light>()
      .add<ParticleSystem>()
      .add<PostProcessVolume>()
      .add<Environment>();
}

// The result is unused; the call is there so that RenderSystem exists, and its constructor asks
// for Screen and Quality.
void setupRenderServices(World& world) { world.service<RenderSystem>(); }

}  // namespace rf
