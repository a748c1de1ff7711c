// The transport's packet memory: blocks come back for reuse by size, large ones go to the heap,
// and every block is aligned and as big as asked.
#include "platform/net/packet_pool.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using rf::net::PacketPool;

TEST(PacketPool, ReusesReleasedBlocksOfTheSameSizeClass) {
  PacketPool& pool = PacketPool::process();
  void* a = pool.allocate(100);
  std::memset(a, 0x5a, 100);
  pool.release(a);
  const auto before = pool.stats();
  void* b = pool.allocate(120);  // the same class as 100
  // Checked builds let a released block wait behind a few thousand others before reuse.
  for (int i = 0; PacketPool::checked() && b != a && i < 10000; ++i) {
    pool.release(b);
    b = pool.allocate(120);
  }
  EXPECT_EQ(b, a);
  if (!PacketPool::checked()) {
    EXPECT_EQ(pool.stats().fromHeap, before.fromHeap);
  }
  pool.release(b);
}

TEST(PacketPool, AnySizeIsAlignedWholeAndIndependent) {
  PacketPool& pool = PacketPool::process();
  std::vector<std::pair<unsigned char*, std::size_t>> blocks;
  for (std::size_t n : {0u, 1u, 63u, 64u, 65u, 1500u, 8192u, 8193u, 100000u}) {
    auto* p = static_cast<unsigned char*>(pool.allocate(n));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << n;
    std::memset(p, static_cast<int>(n & 0xff), n);
    blocks.emplace_back(p, n);
  }
  for (auto& [p, n] : blocks)
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(p[i], static_cast<unsigned char>(n & 0xff)) << n;
  for (auto& [p, n] : blocks) pool.release(p);
  pool.release(nullptr);
}

// A release the pool cannot honour stops the program where it happens, not later inside ENet.
TEST(PacketPoolDeathTest, StopsAtASecondReleaseAndAtABlockItNeverGave) {
  PacketPool& pool = PacketPool::process();
  EXPECT_DEATH(
      {
        void* p = pool.allocate(40);
        pool.release(p);
        pool.release(p);
      },
      "released twice");
  EXPECT_DEATH(
      {
        alignas(16) unsigned char own[64] = {};
        pool.release(own + 16);
      },
      "never gave");
}

TEST(PacketPoolDeathTest, ChecksCatchAWriteToAReleasedBlock) {
  if (!PacketPool::checked()) GTEST_SKIP() << "built without REFRIEGA_POOL_CHECKS";
  PacketPool& pool = PacketPool::process();
  EXPECT_DEATH(
      {
        // Enough blocks of one class that the first comes out again.
        std::vector<void*> blocks;
        for (int i = 0; i < 5000; ++i) blocks.push_back(pool.allocate(200));
        for (void* b : blocks) pool.release(b);
        static_cast<unsigned char*>(blocks[0])[100] = 1;
        for (int i = 0; i < 10000; ++i) pool.allocate(200);
      },
      "written after its release|use-after-poison");  // the address sanitizer may see it first
}
