// Shape constructors and the geometry the physics world needs without Bullet: nearest points
// and volumes of the primitive shapes.
#include "platform/physics/shape.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

// Builds shape descriptions from plain sizes and answers geometric questions about them. The
// factories store what they are given, unchecked; sanitized() is the step that makes a description
// usable, returning a repaired copy. Nearest-point and volume queries switch on the type and read
// only the sizes, ignoring the shape's centre and rotation. Both lean on capsuleHalfSegment() for
// capsules, and meshes fall through to a neutral answer.
ShapeDesc ShapeDesc::box(const Vec3& halfExtents, const Vec3& center) {
  ShapeDesc s;
  s.type = ShapeType::Box;
  s.halfExtents = halfExtents;
  s.center = center;
  return s;
}

ShapeDesc ShapeDesc::sphere(float radius, const Vec3& center) {
  ShapeDesc s;
  s.type = ShapeType::Sphere;
  s.radius = radius;
  s.center = center;
  return s;
}

ShapeDesc ShapeDesc::capsule(float radius, float height, int axis, const Vec3& center) {
  ShapeDesc s;
  s.type = ShapeType::Capsule;
  s.radius = radius;
  s.height = height;
  s.axis = axis;
  s.center = center;
  return s;
}

ShapeDesc ShapeDesc::triangles(std::shared_ptr<const TriangleMesh> mesh) {
  ShapeDesc s;
  s.type = ShapeType::Mesh;
  s.mesh = std::move(mesh);
  return s;
}

namespace shape {

namespace {
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// NaN and infinity become kMinSize too, not just small or negative values.
float sane(float v) { return std::isfinite(v) && v > kMinSize ? v : kMinSize; }
}  // namespace

ShapeDesc sanitized(const ShapeDesc& in) {
  ShapeDesc s = in;
  if (!finite(s.center)) s.center = Vec3(0);
  const float ql = std::sqrt(s.rotation.x * s.rotation.x + s.rotation.y * s.rotation.y +
                             s.rotation.z * s.rotation.z + s.rotation.w * s.rotation.w);
  // A near-zero quaternion has no direction to normalise, so it becomes the identity instead of
  // being divided by almost nothing.
  if (!std::isfinite(ql) || ql < 1e-6f)
    s.rotation = Quat(1, 0, 0, 0);
  else
    s.rotation = Quat(s.rotation.w / ql, s.rotation.x / ql, s.rotation.y / ql, s.rotation.z / ql);
  s.halfExtents = Vec3(sane(std::abs(s.halfExtents.x)), sane(std::abs(s.halfExtents.y)),
                       sane(std::abs(s.halfExtents.z)));
  s.radius = sane(s.radius);
  // Height includes both caps, so it needs the radius already cleaned above: radius 0.5 with
  // height 0.6 gives 1.0, a sphere.
  s.height = std::isfinite(s.height) ? std::max(s.height, 2 * s.radius) : 2 * s.radius;
  if (s.axis < 0 || s.axis > 2) s.axis = 1;
  return s;
}

float capsuleHalfSegment(const ShapeDesc& s) { return std::max(0.0f, s.height * 0.5f - s.radius); }

Vec3 closestPointLocal(const ShapeDesc& s, const Vec3& p) {
  switch (s.type) {
    case ShapeType::Box:
      return glm::clamp(p, -s.halfExtents, s.halfExtents);
    case ShapeType::Sphere: {
      const float d = glm::length(p);
      // A point at the centre has d = 0 and returns here, before the division.
      return d <= s.radius ? p : p * (s.radius / d);
    }
    case ShapeType::Capsule: {
      const float h = capsuleHalfSegment(s);
      Vec3 onAxis(0);
      // With radius 0.5, height 2 and axis 1, h is 0.5; p = (2, 0.2, 0) gives onAxis (0, 0.2, 0)
      // and the result (0.5, 0.2, 0).
      onAxis[s.axis] = std::clamp(p[s.axis], -h, h);
      const Vec3 off = p - onAxis;
      const float d = glm::length(off);
      return d <= s.radius ? p : onAxis + off * (s.radius / d);
    }
    case ShapeType::Mesh:
      break;
  }
  return p;
}

float volume(const ShapeDesc& s) {
  constexpr float kPi = 3.14159265f;
  switch (s.type) {
    case ShapeType::Box:
      return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
    case ShapeType::Sphere:
      return 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius;
    case ShapeType::Capsule:
      // A cylinder as long as the inner segment, plus two half-sphere caps that make one full
      // sphere.
      return kPi * s.radius * s.radius * (2 * capsuleHalfSegment(s) + 4.0f / 3.0f * s.radius);
    case ShapeType::Mesh:
      break;
  }
  return 0;
}

}  // namespace shape
}  // namespace rf
