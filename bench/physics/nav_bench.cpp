// Cost of navigation: building the battle-royale-sized mesh (and taking it from the cache),
// agents updating every frame.
#include <benchmark/benchmark.h>

#include "bench_level.hpp"
#include "platform/nav/nav_agent.hpp"
#include "platform/nav/nav_mesh_builder.hpp"

#include <memory>
#include <vector>

namespace {

using namespace rf;

// Appends the boxes to the terrain's own vertex and index lists, so the builder gets one mesh.
// With (1000, 250, 400) that is 250 * 250 * 2 = 125000 terrain triangles plus 400 * 12 = 4800 for
// the boxes, 129800 in all.
TriangleMesh map(float size, int cells, int boxes) {
  TriangleMesh m = bench::terrain(size, cells);
  for (const auto& o : bench::obstacles(size, boxes)) bench::addBox(m, o);
  return m;
}

void BM_NavMeshBuild(benchmark::State& state) {
  const TriangleMesh geometry = map(1000, 250, 400);
  NavMeshSettings s;
  s.threads = static_cast<int>(state.range(0));
  int polygons = 0;
  for (auto _ : state) {
    NavBuildResult r = buildNavMesh(geometry, s);
    // SkipWithError does not leave the loop body, so the next line still runs and has to cope with
    // null data; it then reports 0 polygons.
    if (!r.data) state.SkipWithError(r.error.c_str());
    polygons = r.data ? NavMesh(r.data).polygonCount() : 0;
  }
  state.counters["polygons"] = polygons;
  state.counters["triangles"] = static_cast<double>(geometry.triangleCount());
}
// 0: one thread per core.
BENCHMARK(BM_NavMeshBuild)->Arg(1)->Arg(2)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NavMeshFromCache(benchmark::State& state) {
  const TriangleMesh geometry = map(1000, 250, 400);
  NavMeshCache cache;
  // Filled once before timing starts, with the same geometry and default settings as the timed
  // calls, so the loop does not pay for the first build.
  cache.get(geometry, {});
  for (auto _ : state) {
    NavBuildResult r = cache.get(geometry, {});
    NavMesh mesh(r.data);
    benchmark::DoNotOptimize(mesh.polygonCount());
  }
}
BENCHMARK(BM_NavMeshFromCache)->Unit(benchmark::kMillisecond);

// Agents chasing targets that move every frame, as zombies chase players.
void BM_AgentsUpdate(benchmark::State& state) {
  NavBuildResult built = buildNavMesh(map(200, 50, 30), {});
  // Declared before the agents, which are constructed on it, so it is destroyed after them.
  NavMesh mesh(built.data);
  const int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<NavAgent>> agents;
  bench::Sequence r(9);
  for (int i = 0; i < n; ++i) {
    const float x = r.range(20, 180), z = r.range(20, 180);
    auto a = std::make_unique<NavAgent>(mesh, Vec3(x, bench::terrainHeight(x, z), z));
    a->params.speed = 6;
    a->params.acceleration = 2;
    a->params.angularSpeed = 300;
    agents.push_back(std::move(a));
  }
  int frame = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(frame++) * 0.016f;
    for (int i = 0; i < n; ++i) {
      // Targets stay within 40 to 160 on both axes, inside the 200 m map, and adding i to the
      // phase gives each agent its own path.
      const float x = 100 + 60 * std::sin(t * 0.3f + static_cast<float>(i)), z = 100 + 60 * std::cos(t * 0.2f + static_cast<float>(i));
      agents[static_cast<std::size_t>(i)]->setDestination({x, bench::terrainHeight(x, z), z});
      agents[static_cast<std::size_t>(i)]->update(1.0f / 60);
    }
  }
  // Counts agent updates, so the rate reads as updates per second: 32 agents give 32 items per
  // iteration.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AgentsUpdate)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
