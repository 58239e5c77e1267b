// How the process keeps its heap: the C library's allocator keeps pages it
// once used, for later use, and they stay counted against the program for
// as long as it runs. Any thread.
#pragma once

namespace vurn::runtime {

// One heap for all threads, from the next heap the allocator would make:
// called first thing in main.
// The allocator otherwise gives threads that allocate at the same time a
// heap each, and each keeps its pages; here the threads mostly wait (on
// dialogs, the network, a file), and the separate heaps cost about 1.7 MiB
// at start-up for no speed that shows.
void use_one_heap();

// Hands freed heap back to the system, after a one-off burst of allocation
// that the process will not repeat.
void release_free_memory();

}  // namespace vurn::runtime
