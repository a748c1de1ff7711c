// The on-disk form of a built navigation mesh: a header naming the build input it came from, the
// mesh parameters and every tile's data, closed by a checksum.
//
// Contract:
// - readNavMeshFile trusts nothing: a wrong key (a stale file), a wrong version, a short or long
//   file, a bad checksum or a tile whose counts do not fit its bytes gives no mesh and says why.
// - The file is for this machine only (tiles are kept in its byte order).
#pragma once

#include "platform/nav/nav_mesh.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rf {

// The bytes of `data`, built from the input whose key is `key`.
std::string writeNavMeshFile(const NavMesh::Data& data, std::uint64_t key);

struct NavMeshFileResult {
  std::shared_ptr<const NavMesh::Data> data;  // null when the file was refused
  std::string error;                          // why, when refused
};
// A mesh from `bytes`, accepted only when they were written for `key`.
NavMeshFileResult readNavMeshFile(std::string_view bytes, std::uint64_t key);

}  // namespace rf
