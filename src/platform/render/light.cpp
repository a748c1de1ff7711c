// Light fields.
#include "platform/render/light.hpp"

#include "platform/core/world.hpp"
#include "platform/render/render_system.hpp"

#include <array>

namespace rf {

std::span<const char* const> enumNames(LightType) {
  static constexpr std::array<const char*, 3> names = {"directional", "point", "spot"};
  return names;
}

std::span<const char* const> enumNames(LightShadows) {
  static constexpr std::array<const char*, 3> names = {"none", "hard", "soft"};
  return names;
}

void Light::describe(TypeBuilder<Light>& b) {
  // "type" names the component in data, so the kind of light goes by another name.
  b.field("lightType", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("shadows", &Light::shadows)
      .field("range", &Light::range);
}

void Light::OnEnable() { world().service<RenderSystem>().attach(*this); }
void Light::OnDisable() { world().service<RenderSystem>().detach(*this); }

}  // namespace rf
