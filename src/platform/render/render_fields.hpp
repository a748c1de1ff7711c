// Scene-data field types of the render area: rectangles and mesh kinds.
#pragma once

#include "platform/core/field_codec.hpp"
#include "platform/render/frame.hpp"
#include "platform/render/primitive_mesh.hpp"

#include <span>

namespace rf {

namespace render {
// Mesh kinds by their lower-case names in data ("box", "sphere", ...).
std::span<const char* const> enumNames(MeshKind);
}  // namespace render

// [x, y, width, height].
template <>
struct FieldCodec<render::Rect> {
  using T = render::Rect;
  static std::string typeName() { return "rect"; }
  static void read(render::Rect& out, const Json& j, FieldContext&) {
    detail::expectArray(j, 4, 4, "[x, y, width, height]");
    out = {detail::component(j, 0), detail::component(j, 1), detail::component(j, 2), detail::component(j, 3)};
  }
  static render::Rect remap(const render::Rect& v, const CloneMap&) { return v; }
};

}  // namespace rf
