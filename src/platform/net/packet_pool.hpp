// PacketPool: the transport library's memory (packets, commands, peers) from free lists by size
// class, so a steady stream of packets costs no heap calls once the lists have filled.
//
// Contract:
// - allocate/release are the library's malloc and free: any size, 16-byte aligned; blocks over
//   the largest class go straight to the heap and back.
// - Safe from any thread (one lock); the lists only grow to the most ever in use at once.
// - A second release, or the release of a block it never gave, stops the program with a message.
//   Builds with REFRIEGA_POOL_CHECKS (sanitizer trees) also catch writes to released blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rf::net {

class PacketPool {
public:
  static PacketPool& process();  // the library takes one allocator for the whole process

  void* allocate(std::size_t bytes);
  void release(void* p);

  struct Stats {
    std::uint64_t allocations = 0;  // every allocate
    std::uint64_t fromHeap = 0;     // those that needed a heap call
    std::size_t pooledBytes = 0;    // held in the free lists now
  };
  Stats stats() const;
  // Whether this build checks released blocks for later writes.
  static bool checked();
};

}  // namespace rf::net
