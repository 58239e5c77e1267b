#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/heap.h"

// Under AddressSanitizer the heap is the sanitizer's, not glibc's.
#if defined(__SANITIZE_ADDRESS__)
#define VURN_GLIBC_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VURN_GLIBC_HEAP 0
#endif
#endif
#if !defined(VURN_GLIBC_HEAP) && defined(__GLIBC__)
#define VURN_GLIBC_HEAP 1
#endif
#if !defined(VURN_GLIBC_HEAP)
#define VURN_GLIBC_HEAP 0
#endif

#if VURN_GLIBC_HEAP
#include <unistd.h>

#include <fstream>
#endif

namespace {

#if VURN_GLIBC_HEAP

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

TEST(Heap, ReleasingHandsBackFreedChunksBelowOneStillInUse) {
  // Small blocks come from the heap, not their own mappings; the last one,
  // kept, stops the allocator from trimming the freed space on its own.
  constexpr std::size_t block = 8 << 10, blocks = 4096;
  std::vector<char*> held;
  for (std::size_t i = 0; i < blocks; ++i) {
    held.push_back(static_cast<char*>(std::malloc(block)));
    std::memset(held.back(), 1, block);
  }
  for (std::size_t i = 0; i + 1 < blocks; ++i) std::free(held[i]);
  std::size_t before = resident_bytes();
  vurn::runtime::release_free_memory();
  std::size_t after = resident_bytes();
  EXPECT_GT(before, after + (block * blocks) / 2) << before << " bytes resident, then " << after;
  std::free(held.back());
}

#endif

}  // namespace
