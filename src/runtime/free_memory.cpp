#include "runtime/free_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vurn::runtime {

void release_free_memory() {
#if defined(__GLIBC__)
  // glibc keeps a freed chunk in its arena (each thread may have its own)
  // until a trim; only the top of the main arena is trimmed on its own.
  malloc_trim(0);
#endif
}

}  // namespace vurn::runtime
