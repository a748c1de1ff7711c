// Navigation mesh files: writing the tiles of a built mesh and reading them back with every count
// checked against the bytes before Detour sees them.
#include "platform/nav/nav_mesh_file.hpp"

#include "platform/nav/nav_detour.hpp"

#include <DetourAlloc.h>
#include <DetourCommon.h>

#include <cstring>
#include <vector>

namespace rf {

namespace {

// Turns a built mesh into one byte string and back. Writing lays down the magic, two version
// numbers, the key, the mesh parameters, a record and raw data for each tile, and last a checksum
// of what came before. Reading takes the same order and stops at the first mismatch, so both
// directions and the structs they share must change together. A tile is checked against its own
// header before it joins the mesh, and the result gets its data only once the whole file has been
// used up.
constexpr char kMagic[8] = {'R', 'F', 'N', 'A', 'V', 'M', 'S', 'H'};
// Raise when the builder or this layout changes: older files are then rebuilt.
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::uint32_t kMaxTiles = 1u << 16;

// Mixes in one byte at a time, modulo 2^64, so the order of the bytes counts. Writer and reader
// share it: another constant here makes existing files read as damaged.
std::uint64_t checksum(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Stored as raw memory: ten four-byte members, 40 bytes without padding. Moving, adding or
// resizing a member changes the file layout.
struct Params {
  float orig[3];
  float tileWidth, tileHeight;
  std::int32_t maxTiles, maxPolys;
  float agentRadius, agentHeight;
  std::uint32_t tileCount;
};

// Stands before each tile's data. `size` counts the data bytes alone, and `z` holds what Detour's
// header calls `y`.
struct TileRecord {
  std::int32_t x, z;
  std::uint32_t size;
};

// Copies the object's memory as it is, so T must be plain data without pointers.
template <class T>
void put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A cursor over bytes it does not own. `at_` never passes the end, so the subtractions below
// cannot wrap, and a failed read leaves it where it was.
class Reader {
public:
  explicit Reader(std::string_view b) : b_(b) {}
  template <class T>
  bool get(T& v) {
    if (b_.size() - at_ < sizeof v) return false;
    // The offset may be unaligned for T, which rules out reading through a cast pointer.
    std::memcpy(&v, b_.data() + at_, sizeof v);
    at_ += sizeof v;
    return true;
  }
  // Hands out a pointer into the viewed bytes, not a copy, so it lasts only as long as they do.
  bool take(std::size_t n, const char*& p) {
    if (b_.size() - at_ < n) return false;
    p = b_.data() + at_;
    at_ += n;
    return true;
  }
  std::size_t left() const { return b_.size() - at_; }

private:
  std::string_view b_;
  std::size_t at_ = 0;
};

// Why the tile bytes cannot be handed to Detour, or empty when they can: the header's counts
// must lay out exactly `size` bytes and every index must stay inside its array.
std::string checkTile(const unsigned char* data, std::uint32_t size, const TileRecord& t) {
  if (size < sizeof(dtMeshHeader)) return "a tile is shorter than its header";
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "a tile is of another format";
  if (h.x != t.x || h.y != t.z || h.layer != 0) return "a tile is not where the file says";
  // The cap of 2^20 also keeps the int products below in range: 1048576 vertices of 12 bytes are
  // 12582912.
  const int counts[] = {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
  for (int c : counts)
    if (c < 0 || c > (1 << 20)) return "a tile has impossible counts";
  // Polygon i is looked up with detail mesh i further down, so the two counts must agree. Polygons
  // name vertices with 16-bit numbers, hence the vertex limit.
  if (h.offMeshConCount != 0 || h.detailMeshCount != h.polyCount || h.vertCount > 0xffff)
    return "a tile has impossible counts";
  // The sections are sized in the order in which Detour lays them out in a tile; the pointers
  // below depend on that order.
  const std::size_t headerSize = static_cast<std::size_t>(dtAlign4(sizeof(dtMeshHeader)));
  const std::size_t vertsSize = static_cast<std::size_t>(dtAlign4(static_cast<int>(sizeof(float) * 3) * h.vertCount));
  const std::size_t polysSize = static_cast<std::size_t>(dtAlign4(static_cast<int>(sizeof(dtPoly)) * h.polyCount));
  const std::size_t linksSize = static_cast<std::size_t>(dtAlign4(static_cast<int>(sizeof(dtLink)) * h.maxLinkCount));
  const std::size_t detailMeshesSize =
      static_cast<std::size_t>(dtAlign4(static_cast<int>(sizeof(dtPolyDetail)) * h.detailMeshCount));
  const std::size_t detailVertsSize =
      static_cast<std::size_t>(dtAlign4(static_cast<int>(sizeof(float) * 3) * h.detailVertCount));
  const std::size_t detailTrisSize = static_cast<std::size_t>(dtAlign4(4 * h.detailTriCount));
  const std::size_t bvSize = static_cast<std::size_t>(dtAlign4(static_cast<int>(sizeof(dtBVNode)) * h.bvNodeCount));
  if (headerSize + vertsSize + polysSize + linksSize + detailMeshesSize + detailVertsSize + detailTrisSize + bvSize !=
      size)
    return "a tile's counts do not match its size";

  // The links are stepped over unchecked because Detour builds them anew when the tile is added.
  const unsigned char* polys = data + headerSize + vertsSize;
  const unsigned char* details = polys + polysSize + linksSize;
  const unsigned char* tris = details + detailMeshesSize + detailVertsSize;
  const unsigned char* tree = tris + detailTrisSize;
  for (int i = 0; i < h.polyCount; ++i) {
    dtPoly poly;
    std::memcpy(&poly, polys + static_cast<std::size_t>(i) * sizeof poly, sizeof poly);
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON) return "a tile has a broken polygon";
    for (int k = 0; k < poly.vertCount; ++k) {
      if (poly.verts[k] >= h.vertCount) return "a tile has a broken polygon";
      const unsigned short n = poly.neis[k];
      // Neighbours are numbered from one, and zero means none. With 10 polygons, 10 names the last
      // one and 11 is refused. Edges flagged DT_EXT_LINK lead to another tile and hold no polygon
      // number.
      if (n != 0 && !(n & DT_EXT_LINK) && n - 1 >= h.polyCount) return "a tile has a broken polygon";
    }
    dtPolyDetail d;
    std::memcpy(&d, details + static_cast<std::size_t>(i) * sizeof d, sizeof d);
    // Added in 64 bits, since a base of 4294967295 plus a count of 1 would wrap to 0 and pass. The
    // loop over the triangles relies on this range.
    if (std::uint64_t(d.vertBase) + d.vertCount > std::uint64_t(h.detailVertCount) ||
        std::uint64_t(d.triBase) + d.triCount > std::uint64_t(h.detailTriCount))
      return "a tile has a broken detail mesh";
    // A detail corner names one of the polygon's vertices, then one of its detail vertices.
    for (std::uint32_t t = d.triBase; t < d.triBase + d.triCount; ++t)
      for (int k = 0; k < 3; ++k)
        if (tris[4 * t + static_cast<std::uint32_t>(k)] >= poly.vertCount + d.vertCount)
          return "a tile has a broken detail mesh";
  }
  // A negative value is the number of nodes to skip. At node 3 of 10 a skip of 7 is allowed, as it
  // lands just past the end and finishes the walk; 8 is refused.
  for (int i = 0; i < h.bvNodeCount; ++i) {
    dtBVNode n;
    std::memcpy(&n, tree + static_cast<std::size_t>(i) * sizeof n, sizeof n);
    // A leaf names a polygon; an escape jumps forward inside the tree.
    if (n.i >= h.polyCount || (n.i < 0 && -n.i > h.bvNodeCount - i)) return "a tile has a broken tree";
  }
  return {};
}

}  // namespace

// `data.mesh` must not be null, as it is dereferenced unchecked.
std::string writeNavMeshFile(const NavMesh::Data& data, std::uint64_t key) {
  std::string out(kMagic, sizeof kMagic);
  put(out, kFormatVersion);
  put(out, static_cast<std::uint32_t>(DT_NAVMESH_VERSION));
  put(out, key);
  const dtNavMesh& mesh = *data.mesh;
  const dtNavMeshParams& np = *mesh.getParams();
  // Gathered first because the count is written ahead of the tiles. Slots of the mesh that hold no
  // tile are left out.
  std::vector<const dtMeshTile*> tiles;
  for (int i = 0; i < mesh.getMaxTiles(); ++i)
    if (const dtMeshTile* t = mesh.getTile(i); t && t->header && t->dataSize > 0) tiles.push_back(t);
  Params p{{np.orig[0], np.orig[1], np.orig[2]},
           np.tileWidth,
           np.tileHeight,
           np.maxTiles,
           np.maxPolys,
           data.agentRadius,
           data.agentHeight,
           static_cast<std::uint32_t>(tiles.size())};
  put(out, p);
  for (const dtMeshTile* t : tiles) {
    put(out, TileRecord{t->header->x, t->header->y, static_cast<std::uint32_t>(t->dataSize)});
    out.append(reinterpret_cast<const char*>(t->data), static_cast<std::size_t>(t->dataSize));
  }
  // The sum is computed before it is appended, so it covers everything but itself.
  put(out, checksum(out));
  return out;
}

// `r.data` is set only at the very end, so each early return leaves it null beside its error.
NavMeshFileResult readNavMeshFile(std::string_view bytes, std::uint64_t key) {
  NavMeshFileResult r;
  // The magic and the checksum take 16 bytes together; anything shorter would make the subtraction
  // below wrap.
  if (bytes.size() < sizeof kMagic + sizeof(std::uint64_t) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    r.error = "not a navigation mesh file";
    return r;
  }
  std::uint64_t sum = 0;
  std::memcpy(&sum, bytes.data() + bytes.size() - sizeof sum, sizeof sum);
  const std::string_view body = bytes.substr(0, bytes.size() - sizeof sum);
  if (checksum(body) != sum) {
    r.error = "damaged (checksum)";
    return r;
  }
  Reader in(body.substr(sizeof kMagic));
  std::uint32_t format = 0, detour = 0;
  std::uint64_t fileKey = 0;
  Params p{};
  if (!in.get(format) || !in.get(detour) || !in.get(fileKey) || !in.get(p)) {
    r.error = "truncated";
    return r;
  }
  if (format != kFormatVersion || detour != static_cast<std::uint32_t>(DT_NAVMESH_VERSION)) {
    r.error = "written by another version";
    return r;
  }
  if (fileKey != key) {
    r.error = "stale (built from other geometry or settings)";
    return r;
  }
  // `maxTiles` is known to be positive before the cast, which would turn a negative number into a
  // huge limit.
  if (p.tileCount > kMaxTiles || p.maxTiles <= 0 || p.maxPolys <= 0 || p.tileCount > std::uint32_t(p.maxTiles)) {
    r.error = "impossible tile counts";
    return r;
  }

  auto data = std::make_shared<NavMesh::Data>();
  data->agentRadius = p.agentRadius;
  data->agentHeight = p.agentHeight;
  data->mesh = dtAllocNavMesh();
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof params);
  dtVcopy(params.orig, p.orig);
  params.tileWidth = p.tileWidth;
  params.tileHeight = p.tileHeight;
  params.maxTiles = p.maxTiles;
  params.maxPolys = p.maxPolys;
  if (!data->mesh || dtStatusFailed(data->mesh->init(&params))) {
    r.error = "impossible mesh parameters";
    return r;
  }
  int polygons = 0;
  for (std::uint32_t i = 0; i < p.tileCount; ++i) {
    TileRecord t{};
    const char* bytesOfTile = nullptr;
    if (!in.get(t) || !in.take(t.size, bytesOfTile)) {
      r.error = "truncated";
      return r;
    }
    // Detour reads the tile in place, so it gets an aligned copy of its own.
    auto* tile = static_cast<unsigned char*>(dtAlloc(t.size ? t.size : 1, DT_ALLOC_PERM));
    // A size of zero still asks for one byte, so null means that memory ran out. checkTile then
    // refuses the empty tile as too short.
    if (!tile) {
      r.error = "out of memory";
      return r;
    }
    std::memcpy(tile, bytesOfTile, t.size);
    if (std::string why = checkTile(tile, t.size, t); !why.empty()) {
      dtFree(tile);
      r.error = why;
      return r;
    }
    // With DT_TILE_FREE_DATA the mesh owns the buffer once the call succeeds. On failure it is
    // still ours and must be freed here.
    if (dtStatusFailed(data->mesh->addTile(tile, static_cast<int>(t.size), DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(tile);
      r.error = "a tile does not fit the mesh";
      return r;
    }
    // The mesh keeps the buffer in place, so the header can still be read through `tile`.
    polygons += reinterpret_cast<const dtMeshHeader*>(tile)->polyCount;
  }
  if (in.left() != 0) {
    r.error = "trailing bytes";
    return r;
  }
  data->tiles = static_cast<int>(p.tileCount);
  data->polygons = polygons;
  r.data = std::move(data);
  return r;
}

}  // namespace rf
