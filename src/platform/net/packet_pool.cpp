// Packet memory by size class: a 16-byte header before each block names its class.
#include "platform/net/packet_pool.hpp"

#include <cstdlib>
#include <mutex>

namespace rf::net {

namespace {

constexpr std::size_t kHeader = 16;  // keeps the block 16-byte aligned
constexpr int kClasses = 8;          // 64 B .. 8 kB
constexpr std::size_t kSmallest = 64;
constexpr std::uint32_t kOversize = 0xffffffffu;

struct Header {
  std::uint32_t sizeClass;
};
struct FreeBlock {
  FreeBlock* next;
};

std::size_t classBytes(int c) { return kSmallest << c; }

int classOf(std::size_t bytes) {
  for (int c = 0; c < kClasses; ++c)
    if (bytes <= classBytes(c)) return c;
  return -1;
}

struct Lists {
  std::mutex mutex;
  FreeBlock* free[kClasses] = {};
  PacketPool::Stats stats;
};

Lists& lists() {
  static Lists l;
  return l;
}

}  // namespace

PacketPool& PacketPool::process() {
  static PacketPool pool;
  return pool;
}

void* PacketPool::allocate(std::size_t bytes) {
  Lists& l = lists();
  const int c = classOf(bytes);
  std::unique_lock lock(l.mutex);
  ++l.stats.allocations;
  if (c >= 0 && l.free[c]) {
    FreeBlock* b = l.free[c];
    l.free[c] = b->next;
    l.stats.pooledBytes -= classBytes(c);
    return b;
  }
  ++l.stats.fromHeap;
  lock.unlock();
  auto* raw = static_cast<unsigned char*>(std::malloc(kHeader + (c >= 0 ? classBytes(c) : bytes)));
  if (!raw) return nullptr;
  reinterpret_cast<Header*>(raw)->sizeClass = c >= 0 ? static_cast<std::uint32_t>(c) : kOversize;
  return raw + kHeader;
}

void PacketPool::release(void* p) {
  if (!p) return;
  unsigned char* raw = static_cast<unsigned char*>(p) - kHeader;
  const std::uint32_t c = reinterpret_cast<Header*>(raw)->sizeClass;
  if (c == kOversize) {
    std::free(raw);
    return;
  }
  Lists& l = lists();
  std::lock_guard lock(l.mutex);
  auto* b = static_cast<FreeBlock*>(p);
  b->next = l.free[c];
  l.free[c] = b;
  l.stats.pooledBytes += classBytes(static_cast<int>(c));
}

PacketPool::Stats PacketPool::stats() const {
  Lists& l = lists();
  std::lock_guard lock(l.mutex);
  return l.stats;
}

}  // namespace rf::net
