// Keeping built navigation meshes: between worlds of one process, and in files that a later run
// reads back; damaged, stale and inconsistent files are refused and rebuilt.
#include "platform/nav/nav_mesh_builder.hpp"
#include "platform/nav/nav_mesh_file.hpp"

#include "platform/nav/nav_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <unistd.h>

namespace rf {
namespace {

using namespace test;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<Vec3> route(const std::shared_ptr<const NavMesh::Data>& data) {
  return NavMesh(data).findPath({-10, 0, 0}, {10, 0, 0}).corners;
}

class NavCache : public ::testing::Test {
protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');  // a parameterised name holds slashes
    dir = std::filesystem::temp_directory_path() / ("rf-navcache-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    key = navMeshKey(level, NavMeshSettings{});
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  NavMeshCache fresh() {
    NavMeshCache c;
    c.setDirectory(dir.string());
    return c;
  }
  std::filesystem::path dir;
  TriangleMesh level = arena();
  std::uint64_t key = 0;
};

TEST_F(NavCache, ALaterRunReadsTheFileAndFindsTheSamePaths) {
  NavMeshCache first = fresh();
  NavBuildResult built = first.get(level, NavMeshSettings{});
  ASSERT_TRUE(built.data) << built.error;
  EXPECT_EQ(first.lastSource(), NavMeshCache::Source::Built);
  EXPECT_TRUE(first.lastProblems().empty());
  ASSERT_TRUE(std::filesystem::exists(first.fileFor(key)));

  NavMeshCache later = fresh();
  NavBuildResult read = later.get(level, NavMeshSettings{});
  ASSERT_TRUE(read.data);
  EXPECT_EQ(later.lastSource(), NavMeshCache::Source::Disk);
  EXPECT_EQ(NavMesh(read.data).polygonCount(), NavMesh(built.data).polygonCount());
  EXPECT_EQ(NavMesh(read.data).tileCount(), NavMesh(built.data).tileCount());
  EXPECT_EQ(route(read.data), route(built.data));
  EXPECT_EQ(NavMesh(read.data).samplePosition({3, 5, 8}, 6)->position,
            NavMesh(built.data).samplePosition({3, 5, 8}, 6)->position);
}

TEST_F(NavCache, OtherWorldsOfTheProcessGetTheSameBuiltMesh) {
  NavMeshShare share;
  NavMeshCache a, b;
  a.setShare(&share);
  b.setShare(&share);
  NavBuildResult first = a.get(level, NavMeshSettings{});
  NavBuildResult second = b.get(level, NavMeshSettings{});
  EXPECT_EQ(a.lastSource(), NavMeshCache::Source::Built);
  EXPECT_EQ(b.lastSource(), NavMeshCache::Source::Process);
  EXPECT_EQ(first.data, second.data) << "one mesh in memory, not two";
  // Each world queries it with its own state.
  NavMesh qa(first.data), qb(second.data);
  EXPECT_EQ(qa.findPath({-10, 0, 0}, {10, 0, 0}).corners, qb.findPath({-10, 0, 0}, {10, 0, 0}).corners);
}

// Each case spoils the file a first run left; the next run must refuse it, say why, rebuild,
// and leave a good file behind.
struct Damage {
  const char* name;
  std::function<void(std::string&, std::uint64_t key, const TriangleMesh& level)> spoil;
  const char* said;
};

// FNV-1a as the file closes with, so a spoiled tile gets past the checksum to the tile checks.
void reseal(std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i + 8 < bytes.size(); ++i)
    h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  std::memcpy(bytes.data() + bytes.size() - 8, &h, 8);
}

// Offset of the first tile's header in a file (after magic, versions, key, parameters, record).
constexpr std::size_t kFirstTile = 8 + 4 + 4 + 8 + (3 + 2 + 2 + 2 + 1) * 4 + 3 * 4;

const Damage kDamages[] = {
    {"Empty", [](std::string& b, std::uint64_t, const TriangleMesh&) { b.clear(); }, "not a navigation mesh file"},
    {"Truncated", [](std::string& b, std::uint64_t, const TriangleMesh&) { b.resize(b.size() / 2); }, "checksum"},
    {"OneByteFlipped", [](std::string& b, std::uint64_t, const TriangleMesh&) { b[b.size() / 3] ^= 0x10; },
     "checksum"},
    {"Stale",
     [](std::string& b, std::uint64_t, const TriangleMesh& level) {
       // A file for other geometry under this input's name.
       TriangleMesh moved = level;
       moved.vertices[0].x += 1;
       NavBuildResult r = buildNavMesh(moved, NavMeshSettings{});
       b = writeNavMeshFile(*r.data, navMeshKey(moved, NavMeshSettings{}));
     },
     "stale"},
    {"TileCountsLie",
     [](std::string& b, std::uint64_t, const TriangleMesh&) {
       // The first tile's vertex count, the eighth int of its header.
       std::int32_t verts = 0;
       std::memcpy(&verts, b.data() + kFirstTile + 28, 4);
       ++verts;
       std::memcpy(b.data() + kFirstTile + 28, &verts, 4);
       reseal(b);
     },
     "counts do not match"},
};

class NavCacheDamage : public NavCache, public ::testing::WithParamInterface<Damage> {};

TEST_P(NavCacheDamage, IsRefusedRebuiltAndRewritten) {
  NavMeshCache first = fresh();
  NavBuildResult good = first.get(level, NavMeshSettings{});
  ASSERT_TRUE(good.data);
  const std::string path = first.fileFor(key);
  std::string bytes = slurp(path);
  GetParam().spoil(bytes, key, level);
  spit(path, bytes);
  EXPECT_FALSE(readNavMeshFile(bytes, key).data);

  NavMeshCache next = fresh();
  NavBuildResult r = next.get(level, NavMeshSettings{});
  ASSERT_TRUE(r.data);
  EXPECT_EQ(next.lastSource(), NavMeshCache::Source::Built);
  ASSERT_EQ(next.lastProblems().size(), 1u);
  EXPECT_NE(next.lastProblems()[0].find(GetParam().said), std::string::npos) << next.lastProblems()[0];
  EXPECT_NE(next.lastProblems()[0].find("rebuilding"), std::string::npos);
  EXPECT_EQ(route(r.data), route(good.data));

  NavMeshCache after = fresh();
  after.get(level, NavMeshSettings{});
  EXPECT_EQ(after.lastSource(), NavMeshCache::Source::Disk) << "the rebuilt mesh replaced the bad file";
}

INSTANTIATE_TEST_SUITE_P(Files, NavCacheDamage, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavCache, AnUnwritableFolderIsSaidAndTheMeshStillServes) {
  // A plain file where the folder should be.
  std::filesystem::create_directories(dir);
  spit((dir / "taken").string(), "x");
  NavMeshCache c;
  c.setDirectory((dir / "taken" / "sub").string());
  NavBuildResult r = c.get(level, NavMeshSettings{});
  ASSERT_TRUE(r.data);
  ASSERT_EQ(c.lastProblems().size(), 1u);
  EXPECT_NE(c.lastProblems()[0].find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace rf
