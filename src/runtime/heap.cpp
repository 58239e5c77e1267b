#include "runtime/heap.h"

#include <cstdlib>  // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Elsewhere than glibc both do nothing: the allocators there keep no such
// pages, or have no such switch.
namespace vurn::runtime {

void use_one_heap() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 1);
#endif
}

void release_free_memory() {
#if defined(__GLIBC__)
  // glibc keeps a freed chunk in its heap until a trim; only the top of the
  // main heap is trimmed on its own.
  malloc_trim(0);
#endif
}

}  // namespace vurn::runtime
