#include "runtime/heap.h"

#include <cstdlib>  // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vurn::runtime {

void release_free_memory() {
  // Elsewhere than glibc the allocators keep no such pages, or offer no
  // such call.
#if defined(__GLIBC__)
  // glibc keeps a freed chunk in its heap until a trim; only the top of the
  // main heap is trimmed on its own.
  malloc_trim(0);
#endif
}

}  // namespace vurn::runtime
