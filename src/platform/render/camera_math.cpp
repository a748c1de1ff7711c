// Camera matrices and letterboxing.
#include "platform/render/camera_math.hpp"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace rf::render {

// Builds left-handed view and projection matrices with glm, and fits one rectangle inside another.
// The view matrix undoes the camera's placement: it moves the world by minus the position, then
// turns it by the conjugate rotation, which is the inverse only for a unit quaternion, hence the
// normalize.
Mat4 viewMatrix(const Vec3& position, const Quat& rotation) {
  return glm::mat4_cast(glm::conjugate(glm::normalize(rotation))) *
         glm::translate(Mat4(1.0f), -position);
}

Mat4 perspective(float fovY, float aspect, float nearPlane, float farPlane) {
  // The projection divides by the aspect, so it is kept above zero.
  return glm::perspectiveLH_NO(fovY * math::kDeg2Rad, std::max(aspect, 1e-4f), nearPlane,
                               farPlane);
}

Mat4 orthographic(float halfHeight, float aspect, float nearPlane, float farPlane) {
  float halfWidth = halfHeight * aspect;
  return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
}

Rect fitRect(float contentWidth, float contentHeight, float containerWidth, float containerHeight) {
  if (contentWidth <= 0 || contentHeight <= 0 || containerWidth <= 0 || containerHeight <= 0)
    return {0, 0, containerWidth, containerHeight};
  // The smaller ratio fits both ways: 1600x900 content in 1280x1024 has ratios 0.8 and 1.14,
  // giving 1280x720 with 152 pixels left above and below.
  float scale = std::min(containerWidth / contentWidth, containerHeight / contentHeight);
  float w = contentWidth * scale, h = contentHeight * scale;
  return {(containerWidth - w) * 0.5f, (containerHeight - h) * 0.5f, w, h};
}

}  // namespace rf::render
