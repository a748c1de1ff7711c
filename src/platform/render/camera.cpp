// Camera projections and point conversions.
#include "platform/render/camera.hpp"

#include "platform/core/world.hpp"
#include "platform/render/camera_math.hpp"
#include "platform/render/render_fields.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/screen.hpp"

#include <array>
#include <cmath>

namespace rf {

// Derives a camera's matrices from its fields, its transform and the Screen's size, and converts
// points between world, viewport and pixels. Screen conversions are built on the viewport ones,
// with pixelRect supplying the offset and scale between the two. Nothing is cached, so a changed
// field or a resized screen counts from the next call. Enabling a camera attaches it to the
// RenderSystem, whose list main and allCameras search.
std::span<const char* const> enumNames(CameraClear) {
  static constexpr std::array<const char*, 4> names = {"skybox", "solidColor", "depthOnly", "nothing"};
  return names;
}

void Camera::describe(TypeBuilder<Camera>& b) {
  b.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("depth", &Camera::depth)
      .field("rect", &Camera::rect)
      .field("clearFlags", &Camera::clearFlags)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("cullingMask", &Camera::cullingMask)
      .field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographicSize);
}

// A rect of {0.5, 0, 0.5, 1} on a 1280x720 screen gives {640, 0, 640, 720}, and so an aspect of
// about 0.89.
render::Rect Camera::pixelRect() const {
  const Screen& s = world().service<Screen>();
  const float w = float(s.width()), h = float(s.height());
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
  render::Rect r = pixelRect();
  // A rectangle without area counts as square, which avoids a division by zero and keeps the
  // projection finite.
  return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
  return render::viewMatrix(transform().position(), transform().rotation());
}

Mat4 Camera::projectionMatrix() const {
  // A bad setting (near at or past far, no field of view) still gives a usable matrix.
  const float nearP = std::max(nearClipPlane, 1e-3f);
  // Far is pushed past the near value already corrected: near 5 and far 2 become 5 and 5.001.
  const float farP = std::max(farClipPlane, nearP + 1e-3f);
  if (orthographic) return render::orthographic(std::max(orthographicSize, 1e-4f), aspect(), nearP, farP);
  // The upper limit stays below 180 degrees, where the tangent of the half angle grows without
  // bound.
  return render::perspective(math::clamp(fieldOfView, 1e-3f, 179), aspect(), nearP, farP);
}

bool Camera::seesLayer(int layer) const {
  // The range check comes first because shifting by a negative count is undefined; the unsigned
  // cast makes the shift bring in zeros even for a mask of -1.
  return layer >= 0 && layer < 32 && ((std::uint64_t(cullingMask) >> layer) & 1u) != 0;
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  Vec4 cam = worldToCameraMatrix() * Vec4(world, 1);
  Vec4 clip = projectionMatrix() * cam;
  // In perspective, w is the depth along forward, so a point level with the camera would divide by
  // zero. Behind the camera w is negative and x and y come out mirrored, so callers must look at z
  // before using them.
  if (std::abs(clip.w) < 1e-12f) clip.w = 1e-12f;
  return {(clip.x / clip.w + 1) * 0.5f, (clip.y / clip.w + 1) * 0.5f, cam.z};
}

Vec3 Camera::viewportToScreenPoint(const Vec3& v) const {
  render::Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::screenToViewportPoint(const Vec3& s) const {
  render::Rect r = pixelRect();
  // A rectangle with no width or height maps that axis to 0 instead of dividing by zero.
  return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
  return viewportToScreenPoint(worldToViewportPoint(world));
}

Vec3 Camera::viewportToWorldPoint(const Vec3& v) const {
  // Viewport fractions 0..1 become -1..1 around the centre, undoing the last step of
  // worldToViewportPoint.
  const float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
  Vec3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, v.z};
  } else {
    // Half the view's height at depth z is z * t: with 60 degrees and z = 10 that is about 5.77
    // metres. The clamp must match the one in projectionMatrix, or points would not survive a
    // round trip.
    const float t = std::tan(math::clamp(fieldOfView, 1e-3f, 179) * 0.5f * math::kDeg2Rad);
    local = {nx * v.z * t * aspect(), ny * v.z * t, v.z};
  }
  return transform().position() + transform().rotation() * local;
}

Vec3 Camera::screenToWorldPoint(const Vec3& s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

Ray Camera::viewportPointToRay(const Vec3& v) const {
  const float nearP = std::max(nearClipPlane, 1e-3f);
  Vec3 onNear = viewportToWorldPoint({v.x, v.y, nearP});
  // Orthographic rays are all parallel to forward, while perspective rays fan out from the
  // camera's position through the near plane. The positive nearP keeps that difference from being
  // zero.
  Vec3 direction = orthographic ? transform().forward() : onNear - transform().position();
  return {onNear, math::normalized(direction)};
}

Ray Camera::screenPointToRay(const Vec3& s) const { return viewportPointToRay(screenToViewportPoint(s)); }

Camera* Camera::main(World& world) {
  // The first match in the RenderSystem's list wins; depth plays no part here, unlike in
  // allCameras.
  for (Camera* c : world.service<RenderSystem>().cameras())
    if (c->gameObject().compareTag("MainCamera") && c->isActiveAndEnabled()) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras(World& world) {
  std::vector<Camera*> out;
  for (Camera* c : world.service<RenderSystem>().cameras())
    if (c->isActiveAndEnabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

void Camera::OnEnable() { world().service<RenderSystem>().attach(*this); }
void Camera::OnDisable() { world().service<RenderSystem>().detach(*this); }

}  // namespace rf
