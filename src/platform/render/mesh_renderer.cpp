// MeshRenderer fields and bounds.
#include "platform/render/mesh_renderer.hpp"

#include "platform/render/render_fields.hpp"

#include <algorithm>
#include <array>

namespace rf {

namespace render {
// Lists the mesh kinds' names and bounds a mesh with a sphere sized from a table. Both arrays are
// indexed by MeshKind's value, so their order must follow the enum.
std::span<const char* const> enumNames(MeshKind) {
  static constexpr std::array<const char*, kMeshKindCount> names = {"box",      "sphere", "capsule",
                                                                    "cylinder", "plane",  "ramp"};
  return names;
}
}  // namespace render

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& b) {
  b.inherit<Renderer>().field("mesh", &MeshRenderer::mesh);
}

BoundingSphere MeshRenderer::bounds() const {
  // Radius of each unit mesh about its centre.
  static constexpr std::array<float, render::kMeshKindCount> radius = {0.8661f, 0.5f, 1.0f, 1.1181f, 7.0711f, 0.8661f};
  const auto k = static_cast<std::size_t>(mesh);
  const Vec3 s = transform().lossyScale();
  const float scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
  // The largest absolute scale covers uneven and mirrored scaling: a box scaled (2, 1, -3) gets
  // 0.8661 * 3 = 2.5983.
  return {transform().position(), (k < radius.size() ? radius[k] : 1.0f) * scale};
}

}  // namespace rf
