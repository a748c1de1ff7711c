// Geometry of the primitive shapes that needs no physics library: clean-up of outside sizes,
// nearest points (explosions) and volumes (centres of mass).
#pragma once

#include "platform/physics/physics_types.hpp"

namespace rf::shape {

// Sizes below this are raised to it, so a zero or negative size from data never reaches Bullet.
inline constexpr float kMinSize = 1e-3f;

// A copy with finite, positive sizes, a unit rotation and a valid capsule axis.
ShapeDesc sanitized(const ShapeDesc& s);
// Half the length of a capsule's inner segment.
float capsuleHalfSegment(const ShapeDesc& s);
// The point of the shape nearest to `p`, both in the shape's own frame (the point itself when
// inside; mesh shapes return `p`).
Vec3 closestPointLocal(const ShapeDesc& s, const Vec3& p);
// Volume in cubic metres (0 for meshes).
float volume(const ShapeDesc& s);

}  // namespace rf::shape
