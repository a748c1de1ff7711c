// Navigation service: builds the scene's mesh from the physics' static geometry, queries, console.
#include "platform/nav/navigation.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/nav/nav_mesh_surface.hpp"
#include "platform/physics/physics.hpp"

#include <cstdio>

namespace rf {

namespace {
// Keeps the world's current navigation mesh and answers queries on it, for code and for two
// console commands. A scene load triggers a rebuild, which takes settings and layers from the
// scene's surface or the defaults, triangles from the physics, and mesh data through the cache.
// Both rebuilding and setting a mesh by hand replace `mesh_` and raise `generation_`. Queries pass
// straight to `mesh_` and give an empty result while it is null.
std::string vec(const Vec3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buf;
}
// The notes begin with a space because they are glued to the end of a log line. A fresh build adds
// nothing.
const char* sourceNote(NavMeshCache::Source s) {
  switch (s) {
    case NavMeshCache::Source::World: return " (reused)";
    case NavMeshCache::Source::Process: return " (shared)";
    case NavMeshCache::Source::Disk: return " (from disk)";
    case NavMeshCache::Source::Built: break;
  }
  return "";
}
constexpr float kConsoleReach = 10.0f;  // metres searched by `nav` without a distance
}  // namespace

// The cache gets its share and folder here, before a rebuild can ask it for a mesh.
Navigation::Navigation(World& world) : Service(world) {
  cache_.setShare(&NavMeshShare::process());
  cache_.setDirectory(world.setting("nav-cache"));
  addConsole();
}

void Navigation::sceneLoaded(const std::string&) { rebuild(); }

bool Navigation::rebuild() {
  NavMeshSettings settings;
  LayerMask layers = kAllLayers;
  if (const auto* surface = world().findObjectOfType<NavMeshSurface>(true)) {
    settings = surface->settings();
    layers = surface->layers;
  }
  TriangleMesh geometry;
  // Without a physics service the geometry stays empty, and the rebuild ends below without a mesh.
  if (Physics* physics = world().findService<Physics>()) {
    physics->syncTransforms();
    geometry = physics->staticGeometry(layers);
  }
  // Dropped before the build, so neither empty geometry nor a failure leaves the old mesh in use.
  // The generation rises in those cases too.
  mesh_.reset();
  ++generation_;
  cached_ = false;
  // True here comes with a null `mesh_`, so the return value does not tell whether a mesh exists.
  if (geometry.indices.empty()) return true;  // nothing to walk on
  NavBuildResult r = cache_.get(geometry, settings);
  cached_ = cache_.lastWasHit();
  // Cache problems are only warnings; success depends on `r.data` alone.
  for (const std::string& problem : cache_.lastProblems()) world().log().warning("navigation cache: " + problem);
  if (!r.data) {
    world().log().error("navigation mesh not built: " + r.error);
    return false;
  }
  mesh_ = std::make_shared<NavMesh>(r.data);
  world().log().info("navigation mesh: " + std::to_string(mesh_->polygonCount()) + " polygons in " +
                     std::to_string(mesh_->tileCount()) + " tiles" + sourceNote(cache_.lastSource()));
  return true;
}

// Null data removes the mesh, and that counts as a new generation as well.
void Navigation::setMesh(std::shared_ptr<const NavMesh::Data> data) {
  mesh_ = data ? std::make_shared<NavMesh>(std::move(data)) : nullptr;
  ++generation_;
  cached_ = false;
}

std::optional<NavHit> Navigation::samplePosition(const Vec3& point, float maxDistance, NavAreaMask areas) const {
  return mesh_ ? mesh_->samplePosition(point, maxDistance, areas) : std::nullopt;
}

std::optional<NavHit> Navigation::randomReachablePoint(const Vec3& from, float radius, Random& random,
                                                      NavAreaMask areas) const {
  return mesh_ ? mesh_->randomReachablePoint(from, radius, random, areas) : std::nullopt;
}

NavPath Navigation::calculatePath(const Vec3& from, const Vec3& to, NavAreaMask areas) const {
  return mesh_ ? mesh_->findPath(from, to, areas) : NavPath{};
}

// Both commands capture `this`, so they must not run after this object is gone.
void Navigation::addConsole() {
  world().service<Console>().add(
      {"navmesh", "navmesh", "prints the navigation mesh, where it came from and the folder keeping it", 0, 0, false,
       [this](const ConsoleArgs&) {
         // Indexed by the numeric value of the cache's source, so the order must follow that enum.
         static constexpr const char* kSources[] = {"built", "reused", "shared", "disk"};
         const std::string folder = cache_.directory().empty() ? "none" : cache_.directory();
         world().service<Console>().print(
             "navmesh: polygons=" + std::to_string(mesh_ ? mesh_->polygonCount() : 0) +
             " tiles=" + std::to_string(mesh_ ? mesh_->tileCount() : 0) +
             " source=" + (mesh_ ? kSources[static_cast<int>(cache_.lastSource())] : "none") +
             " kept=" + std::to_string(cache_.size()) + " folder=" + folder);
       }});
  world().service<Console>().add(
      {"nav", "nav X Y Z [DISTANCE]", "prints the walkable point nearest to a position (within 10 m by default)", 3,
       4, false, [this](const ConsoleArgs& a) {
         const Vec3 p(a.number(0), a.number(1), a.number(2));
         const float reach = a.size() > 3 ? a.number(3) : kConsoleReach;
         // Written as a negation so that NaN, which fails every comparison, is refused along with
         // negative numbers.
         if (!(reach >= 0)) throw ConsoleError("the distance must not be negative");
         Console& console = world().service<Console>();
         if (!mesh_) {
           console.print("nav: no navigation mesh");
           return;
         }
         auto hit = samplePosition(p, reach);
         char d[32];
         if (!hit) {
           std::snprintf(d, sizeof d, "%.2f", reach);
           console.print("nav: no walkable point within " + std::string(d) + " of " + vec(p));
           return;
         }
         std::snprintf(d, sizeof d, "%.2f", hit->distance);
         console.print("nav: nearest point " + vec(hit->position) + ", " + d + " away");
       }});
}

}  // namespace rf
