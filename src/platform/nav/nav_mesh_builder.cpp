// Recast pipeline per tile (rasterise, filter, erode, regions, contours, polygons, detail), tiles
// built on worker threads and added to one Detour mesh in tile order, so the result does not
// depend on the thread count.
#include "platform/nav/nav_mesh_builder.hpp"

#include "platform/nav/nav_detour.hpp"
#include "platform/nav/nav_mesh_file.hpp"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace rf {

namespace {

// Turns triangles into a tiled Detour mesh and keeps the results by key. buildNavMesh() cleans the
// settings, filters the triangles, sorts them into tile jobs, lets workers run buildTile() on
// separate jobs, then joins them and adds the tiles from one thread. A single failed tile fails
// the whole build. NavMeshCache::get() looks in its own map, the shared store and the disk before
// it builds, and passes what it found or built on to the shared store and its own map.
constexpr unsigned short kWalkFlag = 1;
// 512u << 20 is 536,870,912 bytes; readFile() refuses a larger file before allocating a buffer for
// it.
constexpr std::uintmax_t kMaxCacheFileBytes = 512u << 20;  // area 0 ("walkable") as a one-bit mask

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The input's usable triangles, with a walkable mark each.
struct Geometry {
  // Borrowed from the caller's mesh, which must outlive this object; tris keeps indexing the full,
  // unfiltered vertex list.
  const std::vector<Vec3>* vertices = nullptr;
  std::vector<int> tris;                // three vertex indices per triangle
  std::vector<unsigned char> walkable;  // per triangle
  Vec3 lo{0, 0, 0}, hi{0, 0, 0};
  std::size_t count() const { return walkable.size(); }
};

// Keeps tris and walkable in step, one mark per kept triangle, and grows the bounds from kept
// triangles only. If none is kept, lo and hi stay inverted, so callers must check count() before
// using them.
Geometry prepare(const TriangleMesh& g, float maxSlope) {
  Geometry out;
  out.vertices = &g.vertices;
  out.lo = Vec3(1e30f);
  out.hi = Vec3(-1e30f);
  // The slope limit becomes the least upward share of a unit normal: 45 degrees gives about 0.707,
  // so a floor (1) passes and a wall (0) does not.
  const float minUp = std::cos(glm::radians(std::clamp(maxSlope, 0.0f, 89.9f)));
  // Testing t + 2 ignores an incomplete last triple and cannot underflow on an empty list.
  for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) {
    const std::uint32_t a = g.indices[t], b = g.indices[t + 1], c = g.indices[t + 2];
    if (a >= g.vertices.size() || b >= g.vertices.size() || c >= g.vertices.size()) continue;
    const Vec3 &va = g.vertices[a], &vb = g.vertices[b], &vc = g.vertices[c];
    if (!finite(va) || !finite(vb) || !finite(vc)) continue;
    const Vec3 n = glm::cross(vb - va, vc - va);
    const float len = glm::length(n);
    // Drops triangles without area before the division by len below; the negated test also catches
    // a NaN length.
    if (!(len > 1e-12f)) continue;
    out.tris.insert(out.tris.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
    // Either winding: a floor is a floor whichever way its triangles were listed.
    out.walkable.push_back(std::abs(n.y) / len >= minUp ? RC_WALKABLE_AREA : RC_NULL_AREA);
    out.lo = glm::min(out.lo, glm::min(va, glm::min(vb, vc)));
    out.hi = glm::max(out.hi, glm::max(va, glm::max(vb, vc)));
  }
  return out;
}

// One worker owns a job while it is built. Null data with failed unset means an empty tile, which
// is not an error.
struct TileJob {
  int x = 0, z = 0;
  std::vector<int> triangles;  // indices into Geometry's triangles
  unsigned char* data = nullptr;  // dtAlloc'd tile, handed to the mesh
  int size = 0;
  bool failed = false;
};

// Frees whatever was allocated on each early return of buildTile(); members not reached yet are
// still null, which the Recast free functions accept.
struct Heightfields {
  rcHeightfield* solid = nullptr;
  rcCompactHeightfield* compact = nullptr;
  rcContourSet* contours = nullptr;
  rcPolyMesh* polys = nullptr;
  rcPolyMeshDetail* detail = nullptr;
  ~Heightfields() {
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(compact);
    rcFreeContourSet(contours);
    rcFreePolyMesh(polys);
    rcFreePolyMeshDetail(detail);
  }
};

// Runs on worker threads, so it only reads the shared geometry and configuration and writes its
// own job. Leaving without data is normal for a tile with no triangles, contours or polygons; only
// failed reports an error.
void buildTile(const Geometry& geo, const NavMeshSettings& s, const rcConfig& base, const float* origin,
               TileJob& job) {
  if (job.triangles.empty()) return;
  rcContext ctx(false);
  rcConfig cfg = base;
  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  // The box is the tile plus a border on each side, so that erosion and regions at the edge see
  // the neighbouring geometry. With tiles of 19.2, a border of 5 cells of 0.3 and origin 0, tile 1
  // spans 17.7 to 39.9, which is 74 cells.
  cfg.bmin[0] = origin[0] + static_cast<float>(job.x) * tileWorld - static_cast<float>(cfg.borderSize) * cfg.cs;
  // The vertical range comes from the whole geometry, so height cells line up between tiles; the
  // top leaves room for an agent on the highest surface.
  cfg.bmin[1] = geo.lo.y - 1;
  cfg.bmin[2] = origin[2] + static_cast<float>(job.z) * tileWorld - static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmax[0] = origin[0] + static_cast<float>(job.x + 1) * tileWorld + static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmax[1] = geo.hi.y + s.agentHeight + 1;
  cfg.bmax[2] = origin[2] + static_cast<float>(job.z + 1) * tileWorld + static_cast<float>(cfg.borderSize) * cfg.cs;

  std::vector<int> tris;
  std::vector<unsigned char> areas;
  tris.reserve(job.triangles.size() * 3);
  for (int t : job.triangles) {
    // Triangle t owns indices 3t to 3t + 2, so triangle 5 copies entries 15, 16 and 17.
    tris.insert(tris.end(), geo.tris.begin() + 3 * t, geo.tris.begin() + 3 * t + 3);
    areas.push_back(geo.walkable[static_cast<std::size_t>(t)]);
  }

  Heightfields h;
  h.solid = rcAllocHeightfield();
  if (!h.solid || !rcCreateHeightfield(&ctx, *h.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    job.failed = true;
    return;
  }
  // Reads the vertex list as packed x, y, z floats, so Vec3 must stay three contiguous floats.
  // Element 0 exists because this tile has at least one triangle.
  const float* verts = &(*geo.vertices)[0].x;
  if (!rcRasterizeTriangles(&ctx, verts, static_cast<int>(geo.vertices->size()), tris.data(), areas.data(),
                            static_cast<int>(areas.size()), *h.solid, cfg.walkableClimb)) {
    job.failed = true;
    return;
  }
  // This filter can make spans walkable again, so it must run before the ledge and low-height
  // filters, whose rejections it could otherwise undo.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *h.solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *h.solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *h.solid);

  h.compact = rcAllocCompactHeightfield();
  // The short-circuit keeps the required order: erosion shrinks the walkable area first, then the
  // distance field is measured on it, and the regions grow from that field.
  if (!h.compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *h.solid, *h.compact) ||
      !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *h.compact) || !rcBuildDistanceField(&ctx, *h.compact) ||
      !rcBuildRegions(&ctx, *h.compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
    job.failed = true;
    return;
  }
  h.contours = rcAllocContourSet();
  if (!h.contours || !rcBuildContours(&ctx, *h.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *h.contours)) {
    job.failed = true;
    return;
  }
  if (h.contours->nconts == 0) return;  // nothing walkable here
  h.polys = rcAllocPolyMesh();
  h.detail = rcAllocPolyMeshDetail();
  if (!h.polys || !h.detail || !rcBuildPolyMesh(&ctx, *h.contours, cfg.maxVertsPerPoly, *h.polys) ||
      !rcBuildPolyMeshDetail(&ctx, *h.polys, *h.compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *h.detail)) {
    job.failed = true;
    return;
  }
  if (h.polys->npolys == 0) return;
  // Polygon vertex indices are 16 bits wide and 0xffff marks an unused slot, so a tile must stay
  // below that count.
  if (h.polys->nverts >= 0xffff) {
    job.failed = true;
    return;
  }
  for (int i = 0; i < h.polys->npolys; ++i) {
    // The area must become 0 before the shift below: area 0 gives flag 1 << 0 = 1, whereas
    // Recast's walkable value, 63, is far too large a shift.
    if (h.polys->areas[i] == RC_WALKABLE_AREA) h.polys->areas[i] = 0;
    h.polys->flags[i] = static_cast<unsigned short>(kWalkFlag << h.polys->areas[i]);
  }

  dtNavMeshCreateParams p;
  // Zeroed fields also mean that the tile has no off-mesh connections.
  std::memset(&p, 0, sizeof p);
  p.verts = h.polys->verts;
  p.vertCount = h.polys->nverts;
  p.polys = h.polys->polys;
  p.polyAreas = h.polys->areas;
  p.polyFlags = h.polys->flags;
  p.polyCount = h.polys->npolys;
  p.nvp = h.polys->nvp;
  p.detailMeshes = h.detail->meshes;
  p.detailVerts = h.detail->verts;
  p.detailVertsCount = h.detail->nverts;
  p.detailTris = h.detail->tris;
  p.detailTriCount = h.detail->ntris;
  // Detour takes these in world units, unlike the cell counts in cfg.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  p.tileX = job.x;
  // Detour's second tile axis is the world's z.
  p.tileY = job.z;
  p.tileLayer = 0;
  rcVcopy(p.bmin, h.polys->bmin);
  rcVcopy(p.bmax, h.polys->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  if (!dtCreateNavMeshData(&p, &job.data, &job.size)) job.failed = true;
}

// With log2i() this gives the bits needed to number v tiles: 100 becomes 128, then 7 bits. The
// shift stays in range because buildNavMesh() caps the product at 4096 x 4096.
int nextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}
int log2i(int v) {
  int r = 0;
  while ((1 << r) < v) ++r;
  return r;
}

// Settings with every value brought into a range Recast accepts.
NavMeshSettings sane(NavMeshSettings s) {
  // NaN passes through std::clamp, so non-finite values are replaced by the fallback instead.
  auto fix = [](float& v, float lo, float hi, float fallback) {
    v = std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
  };
  fix(s.cellSize, 0.05f, 10, 0.3f);
  fix(s.cellHeight, 0.02f, 10, 0.2f);
  fix(s.agentHeight, 0.1f, 100, 2);
  fix(s.agentRadius, 0, 50, 0.5f);
  fix(s.agentMaxClimb, 0, 50, 0.4f);
  fix(s.agentMaxSlope, 0, 89.9f, 45);
  fix(s.regionMinSize, 0, 1000, 8);
  fix(s.regionMergeSize, 0, 1000, 20);
  fix(s.edgeMaxLength, 0, 1000, 12);
  fix(s.edgeMaxError, 0.1f, 10, 1.3f);
  fix(s.detailSampleDistance, 0, 100, 6);
  fix(s.detailSampleMaxError, 0, 100, 1);
  s.tileSize = std::clamp(s.tileSize, 16, 1024);
  s.threads = std::clamp(s.threads, 0, 64);
  return s;
}

}  // namespace

NavBuildResult buildNavMesh(const TriangleMesh& geometry, const NavMeshSettings& requested) {
  const NavMeshSettings s = sane(requested);
  NavBuildResult result;
  const Geometry geo = prepare(geometry, s.agentMaxSlope);

  rcConfig cfg;
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Height and radius round up and climb rounds down, so the grid never grants more than was
  // asked. By default: 2.0 / 0.2 is 10 cells, 0.4 / 0.2 is 2, and 0.5 / 0.3 rounds up to 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.tileSize = s.tileSize;
  // Must cover at least the erosion radius, or tile edges would be eroded differently from their
  // neighbours; a radius of 2 gives a border of 5 and a grid of 64 + 10 = 74 cells.
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;

  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  int tilesX = 1, tilesZ = 1;
  float origin[3] = {0, 0, 0};
  // Without usable triangles a single empty tile slot at the origin remains, and the build still
  // succeeds.
  if (geo.count() > 0) {
    origin[0] = geo.lo.x;
    origin[1] = geo.lo.y;
    origin[2] = geo.lo.z;
    const double spanX = static_cast<double>(geo.hi.x) - geo.lo.x, spanZ = static_cast<double>(geo.hi.z) - geo.lo.z;
    // Checked per axis before the casts, which also keeps tilesX * tilesZ within an int.
    if (spanX / tileWorld > 4096 || spanZ / tileWorld > 4096) {
      result.error = "navigation geometry spans too many tiles; raise the tile size";
      return result;
    }
    tilesX = std::max(1, static_cast<int>(std::ceil(spanX / tileWorld)));
    tilesZ = std::max(1, static_cast<int>(std::ceil(spanZ / tileWorld)));
  }
  // Detour packs tile, polygon and salt into 32 bits; keep at least 10 for the salt.
  const int tileBits = log2i(nextPow2(tilesX * tilesZ));
  const int polyBits = 22 - tileBits;
  // At least 64 polygons per tile are required, so more than 65,536 tiles are refused: 300 x 300
  // needs 17 bits and leaves only 5.
  if (polyBits < 6) {
    result.error = "navigation geometry spans " + std::to_string(tilesX * tilesZ) + " tiles; raise the tile size";
    return result;
  }

  auto data = std::make_shared<NavMesh::Data>();
  data->agentRadius = s.agentRadius;
  data->agentHeight = s.agentHeight;
  data->mesh = dtAllocNavMesh();
  dtNavMeshParams params;
  std::memset(&params, 0, sizeof params);
  rcVcopy(params.orig, origin);
  params.tileWidth = tileWorld;
  params.tileHeight = tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << polyBits;
  if (!data->mesh || dtStatusFailed(data->mesh->init(&params))) {
    result.error = "navigation mesh could not be set up";
    return result;
  }

  // Each triangle goes to every tile its bounds (grown by the tile border) reach.
  std::vector<TileJob> jobs(static_cast<std::size_t>(tilesX * tilesZ));
  for (int z = 0; z < tilesZ; ++z)
    for (int x = 0; x < tilesX; ++x) {
      TileJob& job = jobs[static_cast<std::size_t>(z * tilesX + x)];
      job.x = x;
      job.z = z;
    }
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  const auto& v = *geo.vertices;
  for (std::size_t t = 0; t < geo.count(); ++t) {
    const Vec3 &a = v[static_cast<std::size_t>(geo.tris[3 * t])], &b = v[static_cast<std::size_t>(geo.tris[3 * t + 1])],
               &c = v[static_cast<std::size_t>(geo.tris[3 * t + 2])];
    // The border makes a triangle count for tiles it does not touch: with tiles of 19.2 and a
    // border of 1.5, x from 18 to 19 grows to 16.5 to 20.5 and lands in tiles 0 and 1.
    const float minX = std::min({a.x, b.x, c.x}) - border - origin[0], maxX = std::max({a.x, b.x, c.x}) + border - origin[0];
    const float minZ = std::min({a.z, b.z, c.z}) - border - origin[2], maxZ = std::max({a.z, b.z, c.z}) + border - origin[2];
    // The clamp brings the grown bounds back onto the grid, including geometry exactly on the far
    // edge.
    const int x0 = std::clamp(static_cast<int>(std::floor(minX / tileWorld)), 0, tilesX - 1);
    const int x1 = std::clamp(static_cast<int>(std::floor(maxX / tileWorld)), 0, tilesX - 1);
    const int z0 = std::clamp(static_cast<int>(std::floor(minZ / tileWorld)), 0, tilesZ - 1);
    const int z1 = std::clamp(static_cast<int>(std::floor(maxZ / tileWorld)), 0, tilesZ - 1);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) jobs[static_cast<std::size_t>(z * tilesX + x)].triangles.push_back(static_cast<int>(t));
  }

  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic counter hands each index out once, so no two threads touch the same job; jobs
    // must not be resized meanwhile.
    for (std::size_t i = next++; i < jobs.size(); i = next++) buildTile(geo, s, cfg, origin, jobs[i]);
  };
  // hardware_concurrency() may return 0 when the count is unknown.
  const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t threads =
      std::min<std::size_t>(jobs.size(), s.threads > 0 ? static_cast<std::size_t>(s.threads) : hw);
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too: 4 threads means 3 spawned here.
  for (std::size_t i = 1; i < threads; ++i) pool.emplace_back(work);
  work();
  // Job results may be read only after every worker has been joined.
  for (auto& t : pool) t.join();

  bool failed = false;
  for (auto& job : jobs) {
    if (!job.data) {
      failed = failed || job.failed;
      continue;
    }
    // DT_TILE_FREE_DATA hands the buffer to the mesh only if addTile succeeds. After a failure the
    // loop still runs on, to free the buffers of the remaining jobs.
    if (failed || dtStatusFailed(data->mesh->addTile(job.data, job.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(job.data);
      failed = true;
      continue;
    }
    ++data->tiles;
    const dtMeshTile* tile = data->mesh->getTileAt(job.x, job.z, 0);
    if (tile && tile->header) data->polygons += tile->header->polyCount;
  }
  if (failed) {
    result.error = "navigation mesh build failed (a tile could not be built)";
    return result;
  }
  result.data = std::move(data);
  return result;
}

// Hashes the settings as requested, before sane(), so cell sizes 0.01 and 0.05 get different keys
// although both build at 0.05. threads is left out because it does not change the result; a new
// setting that does must be added here.
std::uint64_t navMeshKey(const TriangleMesh& geometry, const NavMeshSettings& s) {
  // FNV-1a over the raw input: vertices, indices and every setting that shapes the result.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  const std::uint64_t counts[2] = {geometry.vertices.size(), geometry.indices.size()};
  mix(counts, sizeof counts);
  if (!geometry.vertices.empty()) mix(geometry.vertices.data(), geometry.vertices.size() * sizeof(Vec3));
  if (!geometry.indices.empty()) mix(geometry.indices.data(), geometry.indices.size() * sizeof(std::uint32_t));
  const float fs[] = {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.agentMaxClimb, s.agentMaxSlope,
                      s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance,
                      s.detailSampleMaxError};
  mix(fs, sizeof fs);
  mix(&s.tileSize, sizeof s.tileSize);
  return h;
}

NavMeshShare& NavMeshShare::process() {
  static NavMeshShare share;
  return share;
}

// Returns a shared pointer of its own, so a mesh stays alive for its users after add() evicts it.
std::shared_ptr<const NavMesh::Data> NavMeshShare::find(std::uint64_t key) {
  std::lock_guard lock(mutex_);
  for (auto& [k, data] : meshes_)
    if (k == key) return data;
  return nullptr;
}

void NavMeshShare::add(std::uint64_t key, std::shared_ptr<const NavMesh::Data> data) {
  std::lock_guard lock(mutex_);
  for (auto& [k, d] : meshes_)
    if (k == key) return;
  // Eviction follows insertion, not use, as find() does not reorder: with 8 entries held, a ninth
  // removes the first added.
  if (meshes_.size() >= kKept) meshes_.erase(meshes_.begin());
  meshes_.emplace_back(key, std::move(data));
}

std::string NavMeshCache::fileFor(std::uint64_t key) const {
  char name[32];
  // Sixteen hex digits, the suffix and the terminator take 25 of the 32 bytes; key 255 gives
  // 00000000000000ff.navmesh.
  std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
  return (std::filesystem::path(directory_) / name).string();
}

// A file that does not exist is an ordinary miss and returns null silently; a file that is present
// but unusable also leaves a message in problems_.
std::shared_ptr<const NavMesh::Data> NavMeshCache::readFile(std::uint64_t key) {
  const std::string path = fileFor(key);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return nullptr;
  const auto size = std::filesystem::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  std::string why;
  NavMeshFileResult r;
  if (ec || !in) {
    why = "cannot be read";
  } else if (size > kMaxCacheFileBytes) {
    why = "too large";
  } else {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (!in) why = "cannot be read";
    else r = readNavMeshFile(bytes, key);
    if (!r.data && why.empty()) why = r.error;
  }
  if (!r.data) problems_.push_back(path + ": " + why + "; rebuilding");
  return r.data;
}

// A failure here only records a problem, and get() still returns the mesh. The process id in the
// temporary name keeps two processes from writing the same part file.
void NavMeshCache::writeFile(std::uint64_t key, const NavMesh::Data& data) {
  const std::string path = fileFor(key);
  // Written aside and renamed into place, so a reader never sees half a file.
  const std::string part = path + ".part" + std::to_string(::getpid());
  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  const std::string bytes = writeNavMeshFile(data, key);
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  // ec may also hold a failure from creating the folder, in which case nothing is renamed.
  if (!ec) std::filesystem::rename(part, path, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    problems_.push_back("cannot write " + path);
  }
}

NavBuildResult NavMeshCache::get(const TriangleMesh& geometry, const NavMeshSettings& settings) {
  problems_.clear();
  const std::uint64_t key = navMeshKey(geometry, settings);
  if (auto it = meshes_.find(key); it != meshes_.end()) {
    lastSource_ = Source::World;
    return {it->second, {}};
  }
  std::shared_ptr<const NavMesh::Data> data = share_ ? share_->find(key) : nullptr;
  // Provisional: it stands only if the share had the mesh, and is overwritten below when the disk
  // is tried or a build runs.
  lastSource_ = Source::Process;
  if (!data && !directory_.empty()) {
    data = readFile(key);
    lastSource_ = Source::Disk;
  }
  if (!data) {
    lastSource_ = Source::Built;
    NavBuildResult r = buildNavMesh(geometry, settings);
    // Failures are not remembered, so the same input is built again on the next call.
    if (!r.data) return r;
    data = r.data;
    if (!directory_.empty()) writeFile(key, *data);
  }
  // Also publishes meshes loaded from disk; after a share hit, add() finds the key and changes
  // nothing.
  if (share_) share_->add(key, data);
  meshes_.emplace(key, data);
  return {data, {}};
}

}  // namespace rf
