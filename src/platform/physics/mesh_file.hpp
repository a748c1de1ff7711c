// Reads triangle meshes from Wavefront OBJ text (the "v" and "f" lines; faces of more than three
// corners are fanned into triangles, normals and texture indices are skipped). Mesh files come
// with the assets and are outside input: every number and index is checked.
#pragma once

#include "platform/physics/physics_types.hpp"

#include <string>
#include <string_view>

namespace rf {

struct MeshFileResult {
  TriangleMesh mesh;
  std::string error;  // "line N: ..." when the text was refused
  bool ok() const { return error.empty(); }
};

inline constexpr std::size_t kMaxMeshVertices = 4'000'000;
inline constexpr std::size_t kMaxMeshTriangles = 8'000'000;

MeshFileResult parseObj(std::string_view text);

// True for a mesh name that stays inside the meshes folder: letters, digits, "_", "-", "." and
// "/" between names, no empty, "." or ".." part, at most 128 characters.
bool validMeshName(std::string_view name);

}  // namespace rf
