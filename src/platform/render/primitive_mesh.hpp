// The primitive meshes every renderer draws, built once on the CPU. Unit sizes, centred on the
// origin: box 1 m cube; sphere 1 m across; capsule and cylinder 1 m across and 2 m tall (along
// Y); plane 10 m x 10 m in XZ facing +Y; ramp a 1 m wedge whose slope rises towards +Z.
#pragma once

#include "platform/math/math.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace rf::render {

enum class MeshKind : std::uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Ramp };
inline constexpr int kMeshKindCount = 6;

struct MeshVertex {
  Vec3 position;
  Vec3 normal;  // unit, outward
  Vec2 uv;
};

// Triangles list; seen from outside, the cross product (b - a) x (c - a) points outward.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};

MeshData buildPrimitive(MeshKind kind);

// Lower-case names as scene files write them: "box", "sphere", "capsule", "cylinder", "plane", "ramp".
std::string_view meshKindName(MeshKind kind);
std::optional<MeshKind> parseMeshKind(std::string_view name);

}  // namespace rf::render
