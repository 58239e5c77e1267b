#include "support/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace vurn::support {

void prefer_large_pages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t large_page = 2u << 20;
  if (size < 2 * large_page) return;
  // Only whole large pages inside the buffer: the advice must not reach
  // memory the buffer does not own.
  auto begin = (reinterpret_cast<std::uintptr_t>(data) + large_page - 1) & ~(large_page - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(large_page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data, (void)size;
#endif
}

}  // namespace vurn::support
