// OBJ reading for mesh colliders.
#include "platform/physics/mesh_file.hpp"

#include "platform/core/asset_name.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace rf {

namespace {

// OBJ text becomes an indexed triangle mesh in one pass, line by line. nextWord() cuts words off
// the front of a line, parseFloat() and parseCorner() check them, and parseObj() appends vertices
// and fans faces into triangles. Corners are checked against the vertices read so far, so a face
// can name only vertices that stand before it. The first bad line ends the reading with an error.
std::string_view nextWord(std::string_view& line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::size_t j = i;
  while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
  std::string_view w = line.substr(i, j - i);
  line.remove_prefix(j);
  return w;
}

bool parseFloat(std::string_view w, float& out) {
  // strtof needs a terminated string; words are short.
  if (w.empty() || w.size() > 64) return false;
  char buf[65];
  w.copy(buf, w.size());
  buf[w.size()] = '\0';
  char* end = nullptr;
  out = std::strtof(buf, &end);
  // The whole word must be used up, so "1.5x" is refused; strtof also accepts "inf" and "nan",
  // which isfinite turns away.
  return end == buf + w.size() && std::isfinite(out);
}

// A face corner "i", "i/t", "i//n" or "i/t/n": the vertex index, 1-based, negative from the end.
bool parseCorner(std::string_view w, std::size_t vertexCount, std::uint32_t& out) {
  const std::size_t slash = w.find('/');
  if (slash != std::string_view::npos) w = w.substr(0, slash);
  long long v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc() || p != w.data() + w.size() || v == 0) return false;
  const long long n = static_cast<long long>(vertexCount);
  // With 8 vertices, 1 gives index 0 and -1 gives 8 - 1 = 7, while -9 gives -1 and is refused
  // below.
  const long long index = v > 0 ? v - 1 : n + v;
  if (index < 0 || index >= n) return false;
  out = static_cast<std::uint32_t>(index);
  return true;
}

}  // namespace

MeshFileResult parseObj(std::string_view text) {
  MeshFileResult r;
  std::size_t lineNo = 0;
  auto fail = [&](const std::string& what) {
    r.error = "line " + std::to_string(lineNo) + ": " + what;
    // Drops what was read so far: a refused text never hands out part of a mesh.
    r.mesh = {};
    return r;
  };
  while (!text.empty()) {
    ++lineNo;
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view kind = nextWord(line);
    if (kind == "v") {
      float c[3];
      for (float& x : c)
        if (!parseFloat(nextWord(line), x)) return fail("a vertex needs three finite numbers");
      if (r.mesh.vertices.size() >= kMaxMeshVertices) return fail("too many vertices");
      r.mesh.vertices.emplace_back(c[0], c[1], c[2]);
    } else if (kind == "f") {
      std::uint32_t first = 0, prev = 0;
      int corners = 0;
      for (std::string_view w = nextWord(line); !w.empty(); w = nextWord(line), ++corners) {
        std::uint32_t idx = 0;
        if (!parseCorner(w, r.mesh.vertices.size(), idx)) return fail("a face names a vertex that is not there");
        if (corners == 0) first = idx;
        if (corners >= 2) {
          if (r.mesh.triangleCount() >= kMaxMeshTriangles) return fail("too many triangles");
          // Corners a, b, c, d give (a, b, c) and then (a, c, d): n corners make n - 2 triangles,
          // all starting at the first corner.
          r.mesh.indices.insert(r.mesh.indices.end(), {first, prev, idx});
        }
        prev = idx;
      }
      if (corners < 3) return fail("a face needs at least three corners");
    }
    // Other lines (comments, normals, texture coordinates, groups, materials) carry nothing
    // a collider needs.
  }
  return r;
}

bool validMeshName(std::string_view name) { return validAssetName(name); }

}  // namespace rf
