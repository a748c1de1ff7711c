// Light: the scene's sun is the brightest enabled directional light on an active object; it
// shines along its object's forward. Point and spot lights are kept for the game (found,
// switched, destroyed) but not drawn.
#pragma once

#include "platform/core/component.hpp"

#include <span>

namespace rf {

enum class LightType : std::uint8_t { Directional, Point, Spot };
std::span<const char* const> enumNames(LightType);  // "directional", "point", "spot"
enum class LightShadows : std::uint8_t { None, Hard, Soft };
std::span<const char* const> enumNames(LightShadows);  // "none", "hard", "soft"

class Light : public Component {
public:
  static constexpr const char* kTypeName = "Light";
  static void describe(TypeBuilder<Light>& b);

  LightType type = LightType::Directional;  // "lightType" in data
  Color color = Color::white();
  float intensity = 1;
  LightShadows shadows = LightShadows::Soft;
  float range = 10;  // metres, point and spot lights

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace rf
