// Camera matrices in the game's left-handed frame (the camera looks along its +Z), shared by
// the rendering model's projections and the GL back end so that both agree to the pixel.
#pragma once

#include "platform/math/math.hpp"
#include "platform/render/frame.hpp"

namespace rf::render {

// World to camera space; scale on the camera's object is ignored, as cameras do.
Mat4 viewMatrix(const Vec3& position, const Quat& rotation);
// Clip space with depth -1..1; fovY in degrees; near and far in metres.
Mat4 perspective(float fovY, float aspect, float nearPlane, float farPlane);
// halfHeight: half the view's height in metres.
Mat4 orthographic(float halfHeight, float aspect, float nearPlane, float farPlane);

// The largest rect of `content`'s aspect that fits centred in `container` (both in pixels).
Rect fitRect(float contentWidth, float contentHeight, float containerWidth, float containerHeight);

}  // namespace rf::render
