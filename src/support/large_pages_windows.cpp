#include "support/large_pages.h"

namespace vurn::support {

// Large pages on Windows need a privilege the program does not hold.
void prefer_large_pages(void*, std::size_t) {}

}  // namespace vurn::support
