#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/heap.h"

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <stdio.h>
#include <unistd.h>

#include <barrier>
#include <fstream>
#include <string>
#include <thread>
#endif

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

int heap_count() {
  char* text = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  malloc_info(0, out);
  std::fclose(out);
  int count = 0;
  for (const char* at = text; (at = std::strstr(at, "<heap nr=")); ++at) ++count;
  std::free(text);
  return count;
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

TEST(Heap, OneHeapServesThreadsThatAllocateAtOnce) {
  // In a child process of its own: the setting holds for the whole process.
  EXPECT_EXIT(
      {
        vurn::runtime::use_one_heap();
        int before = heap_count();
        constexpr int threads = 12;
        std::barrier all(threads);
        std::vector<std::thread> running;
        for (int i = 0; i < threads; ++i)
          running.emplace_back([&all] {
            void* held = std::malloc(1000);
            all.arrive_and_wait();  // every thread holds memory at once
            std::free(held);
          });
        for (auto& thread : running) thread.join();
        std::exit(heap_count() == before ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

#endif

}  // namespace
