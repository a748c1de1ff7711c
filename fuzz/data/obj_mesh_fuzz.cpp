// Any bytes as a collision mesh file: parsed or refused, never a crash, and every index kept
// points at a vertex.
#include "platform/physics/mesh_file.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const rf::MeshFileResult r = rf::parseObj(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!r.ok()) return 0;
  if (r.mesh.indices.size() % 3 != 0) std::abort();
  for (std::uint32_t i : r.mesh.indices)
    if (i >= r.mesh.vertices.size()) std::abort();
  return 0;
}
