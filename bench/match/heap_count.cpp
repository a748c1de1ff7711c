// The allocator's entry points, counted and handed on to the C library's own.
#include "heap_count.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>

extern "C" {
// glibc's own names for its allocator. The replacements below must call these, since a plain
// malloc there would enter the replacement again.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
std::atomic<std::uint64_t> calls{0};

// Stacks by hash in a fixed table: recording must not allocate.
constexpr int kDepth = 12;
constexpr std::size_t kSlots = 4096;
struct Stack {
  void* frames[kDepth];
  int depth = 0;
  std::uint64_t hash = 0, count = 0;
};
Stack stacks[kSlots];
std::atomic<bool> tracing{false};
// Set while this thread records, so that an allocation made by backtrace is counted but does not
// enter record again.
thread_local bool inside = false;

// Hashes the return addresses and probes linearly from the hash's slot: a hash that lands on 4095
// tries 4095, then 0. Equal hashes share a slot, and a new stack that finds the table full is
// dropped.
void record() {
  inside = true;
  Stack s;
  s.depth = backtrace(s.frames, kDepth);
  std::uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < s.depth; ++i) h = (h ^ reinterpret_cast<std::uintptr_t>(s.frames[i])) * 1099511628211ull;
  for (std::size_t k = 0; k < kSlots; ++k) {
    Stack& slot = stacks[(h + k) % kSlots];
    // A zero count marks a free slot. The copied stack also has count 0, so the increment below
    // makes it 1.
    if (slot.count == 0) {
      slot = s;
      slot.hash = h;
    }
    if (slot.hash == h) {
      ++slot.count;
      break;
    }
  }
  inside = false;
}

void count() {
  calls.fetch_add(1, std::memory_order_relaxed);
  if (tracing.load(std::memory_order_relaxed) && !inside) record();
}
}  // namespace

namespace rf::bench {
std::uint64_t heapCalls() { return calls.load(std::memory_order_relaxed); }

void traceHeap(bool on) {
  if (on) {
    void* warm[2];
    backtrace(warm, 2);  // its first call loads the unwinder, which allocates
  }
  tracing = on;
}

void dumpHeapTraces(int fd, int top) {
  // Sorting in place moves stacks away from the slots their hashes lead to, so dump only once
  // recording is over.
  std::sort(std::begin(stacks), std::end(stacks), [](const Stack& a, const Stack& b) { return a.count > b.count; });
  for (int i = 0; i < top && stacks[i].count; ++i) {
    dprintf(fd, "== %llu calls\n", static_cast<unsigned long long>(stacks[i].count));
    // Writes straight to the descriptor, without the malloc that backtrace_symbols would need for
    // its strings.
    backtrace_symbols_fd(stacks[i].frames, stacks[i].depth, fd);
  }
}
}  // namespace rf::bench

extern "C" {
// Counted before the allocation, so a call that fails counts too.
void* malloc(std::size_t n) {
  count();
  return __libc_malloc(n);
}
void* calloc(std::size_t k, std::size_t n) {
  count();
  return __libc_calloc(k, n);
}
void* realloc(void* p, std::size_t n) {
  count();
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t a, std::size_t n) {
  count();
  return __libc_memalign(a, n);
}
void* aligned_alloc(std::size_t a, std::size_t n) {
  count();
  return __libc_memalign(a, n);
}
int posix_memalign(void** out, std::size_t a, std::size_t n) {
  count();
  void* p = __libc_memalign(a, n);
  // The error is the return value, and out stays untouched on failure.
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}
