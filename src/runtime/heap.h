// How the process keeps its heap: the C library's allocator keeps pages it
// once used, for later use, and they stay counted against the program for
// as long as it runs. Any thread.
#pragma once

namespace vurn::runtime {

// Hands freed heap back to the system, after a one-off burst of allocation
// that the process will not repeat.
void release_free_memory();

}  // namespace vurn::runtime
