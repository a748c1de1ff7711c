// Packet memory by size class: a 16-byte header before each block names its class, says
// whether the block is out or back, and links a block that is back to the next in its list.
//
// Checked builds (REFRIEGA_POOL_CHECKS, on in sanitizer trees) also fill a block that comes back
// with a pattern that must still be whole when it goes out again, and let it wait behind a few
// thousand others before reuse, so a write after release shows at the pool, not as a crash
// far away. Under the address sanitizer a block that is back is poisoned besides.
#include "platform/net/packet_pool.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RF_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define RF_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define RF_POOL_POISON(p, n) ((void)(p), (void)(n))
#define RF_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#ifndef REFRIEGA_POOL_CHECKS
#define REFRIEGA_POOL_CHECKS 0
#endif

namespace rf::net {

namespace {

constexpr int kClasses = 8;  // 64 B .. 8 kB
constexpr std::size_t kSmallest = 64;
constexpr std::uint32_t kOversize = 0xffffffffu;
constexpr std::uint32_t kOut = 0x6f757421u;   // handed out
constexpr std::uint32_t kBack = 0x6261636bu;  // released, in a list
constexpr unsigned char kReleasedFill = 0xdb;
constexpr unsigned char kFreshFill = 0xbe;
constexpr bool kChecked = REFRIEGA_POOL_CHECKS != 0;
constexpr std::size_t kQuarantine = kChecked ? 4096 : 1;  // blocks that wait, checked builds

struct Header {
  std::uint32_t sizeClass;
  std::uint32_t tag;
  Header* next;
};
constexpr std::size_t kHeader = sizeof(Header);
static_assert(kHeader == 16, "keeps every block 16-byte aligned");

std::size_t classBytes(std::uint32_t c) { return kSmallest << c; }

int classOf(std::size_t bytes) {
  for (int c = 0; c < kClasses; ++c)
    if (bytes <= classBytes(static_cast<std::uint32_t>(c))) return c;
  return -1;
}

Header* headerOf(void* p) { return reinterpret_cast<Header*>(static_cast<unsigned char*>(p) - kHeader); }
unsigned char* bodyOf(Header* h) { return reinterpret_cast<unsigned char*>(h) + kHeader; }

[[noreturn]] void fault(const char* what, const void* p, std::size_t detail) {
  std::fprintf(stderr, "PacketPool: %s (block %p, %zu)\n", what, p, detail);
  std::abort();
}

struct Lists {
  std::mutex mutex;
  Header* free[kClasses] = {};
  Header* waiting[kQuarantine] = {};  // a ring, oldest at waitHead
  std::size_t waitHead = 0, waitCount = 0;
  PacketPool::Stats stats;

  void push(Header* h) {
    h->next = free[h->sizeClass];
    free[h->sizeClass] = h;
  }
  // Checked builds: a released block waits its turn; the oldest goes to its list.
  void park(Header* h) {
    if (waitCount == kQuarantine) {
      push(waiting[waitHead]);
      waitHead = (waitHead + 1) % kQuarantine;
      --waitCount;
    }
    waiting[(waitHead + waitCount++) % kQuarantine] = h;
  }
};

Lists& lists() {
  static Lists l;
  return l;
}

void verifyReleasedFill(Header* h) {
  const unsigned char* body = bodyOf(h);
  const std::size_t n = classBytes(h->sizeClass);
  for (std::size_t i = 0; i < n; ++i)
    if (body[i] != kReleasedFill) fault("block written after its release", body, i);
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
    Header* h = l.free[c];
    l.free[c] = h->next;
    l.stats.pooledBytes -= classBytes(static_cast<std::uint32_t>(c));
    lock.unlock();
    if (h->tag != kBack || h->sizeClass != static_cast<std::uint32_t>(c)) fault("free list damaged", bodyOf(h), h->tag);
    RF_POOL_UNPOISON(bodyOf(h), classBytes(h->sizeClass));
    if constexpr (kChecked) {
      verifyReleasedFill(h);
      std::memset(bodyOf(h), kFreshFill, classBytes(h->sizeClass));
    }
    h->tag = kOut;
    h->next = nullptr;
    return bodyOf(h);
  }
  ++l.stats.fromHeap;
  lock.unlock();
  const std::size_t body = c >= 0 ? classBytes(static_cast<std::uint32_t>(c)) : bytes;
  auto* h = static_cast<Header*>(std::malloc(kHeader + body));
  if (!h) return nullptr;
  h->sizeClass = c >= 0 ? static_cast<std::uint32_t>(c) : kOversize;
  h->tag = kOut;
  h->next = nullptr;
  if constexpr (kChecked) std::memset(bodyOf(h), kFreshFill, body);
  return bodyOf(h);
}

void PacketPool::release(void* p) {
  if (!p) return;
  Header* h = headerOf(p);
  if (h->tag != kOut) fault(h->tag == kBack ? "block released twice" : "block the pool never gave", p, h->tag);
  if (h->sizeClass == kOversize) {
    h->tag = 0;
    std::free(h);
    return;
  }
  if (h->sizeClass >= static_cast<std::uint32_t>(kClasses)) fault("block header damaged", p, h->sizeClass);
  h->tag = kBack;
  const std::size_t n = classBytes(h->sizeClass);
  if constexpr (kChecked) std::memset(p, kReleasedFill, n);
  RF_POOL_POISON(p, n);
  Lists& l = lists();
  std::lock_guard lock(l.mutex);
  if constexpr (kChecked) l.park(h);
  else l.push(h);
  l.stats.pooledBytes += n;
}

bool PacketPool::checked() { return kChecked; }

PacketPool::Stats PacketPool::stats() const {
  Lists& l = lists();
  std::lock_guard lock(l.mutex);
  return l.stats;
}

}  // namespace rf::net
