// Heap calls of this process: every malloc, calloc, realloc and aligned allocation, counted by
// replacing the allocator's entry points in the benchmark binary (frees are not counted).
#pragma once

#include <cstdint>

namespace rf::bench {

std::uint64_t heapCalls();
// While on, each heap call's call stack is counted (to find where they come from); dumpHeapTraces
// prints the most frequent stacks as return addresses for addr2line.
void traceHeap(bool on);
void dumpHeapTraces(int fd, int top);

}  // namespace rf::bench
