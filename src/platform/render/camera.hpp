// Camera: a view of the world, drawn in depth order with the others, and the conversions
// between world points, viewport fractions (0..1 across the camera's own rectangle, from the
// bottom-left) and screen pixels (bottom-left origin, the Screen's size).
//
// Contract:
// - The camera looks along its object's forward (+Z); scale is ignored.
// - worldTo*Point give z = the point's depth in world units along the camera's forward
//   (negative behind it).
// - *PointToRay start on the near plane and point away from the camera (unit direction).
// - *ToWorldPoint take z as that depth.
// - Works headless: the screen size comes from the world's Screen.
#pragma once

#include "platform/core/component.hpp"
#include "platform/render/frame.hpp"
#include "platform/render/ray.hpp"

#include <span>
#include <vector>

namespace rf {

enum class CameraClear : std::uint8_t { Skybox, SolidColor, DepthOnly, Nothing };
std::span<const char* const> enumNames(CameraClear);  // "skybox", "solidColor", "depthOnly", "nothing"

class Camera : public Component {
public:
  static constexpr const char* kTypeName = "Camera";
  static void describe(TypeBuilder<Camera>& b);

  float fieldOfView = 60;      // vertical, degrees
  float nearClipPlane = 0.3f;  // metres
  float farClipPlane = 1000;
  float depth = 0;             // draw order: lower first, higher over it
  render::Rect rect{0, 0, 1, 1};  // viewport as fractions of the screen
  CameraClear clearFlags = CameraClear::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  std::int64_t cullingMask = -1;  // bit N shows layer N; -1 everything
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height, metres

  // The camera's rectangle on the screen in pixels, and its shape.
  render::Rect pixelRect() const;
  float aspect() const;
  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;
  bool seesLayer(int layer) const;

  Vec3 worldToViewportPoint(const Vec3& world) const;
  Vec3 worldToScreenPoint(const Vec3& world) const;
  Vec3 viewportToWorldPoint(const Vec3& viewport) const;
  Vec3 screenToWorldPoint(const Vec3& screen) const;
  Vec3 screenToViewportPoint(const Vec3& screen) const;
  Vec3 viewportToScreenPoint(const Vec3& viewport) const;
  Ray viewportPointToRay(const Vec3& viewport) const;
  Ray screenPointToRay(const Vec3& screen) const;

  // The first enabled camera on an active object tagged "MainCamera", or null.
  static Camera* main(World& world);
  // Enabled cameras on active objects, lowest depth first (ties in the order they were enabled).
  static std::vector<Camera*> allCameras(World& world);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace rf
