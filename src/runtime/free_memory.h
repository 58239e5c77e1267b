// Hands freed heap back to the system. For one-off bursts of allocation that
// the process will not repeat: the allocator otherwise keeps those pages for
// later use, and they stay counted against the program for hours.
#pragma once

namespace vurn::runtime {

// Any thread. A no-op where the C library keeps no such pages.
void release_free_memory();

}  // namespace vurn::runtime
