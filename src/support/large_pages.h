// Filling a fresh buffer of many megabytes costs mostly page faults, one per
// 4 KiB page on first touch; backed by large pages it is one per 2 MiB.
#pragma once

#include <cstddef>

namespace vurn::support {

// Asks the system to back the untouched buffer with large pages where it
// can. A hint only: nothing changes for the buffer's contents, and small
// buffers are left alone.
void prefer_large_pages(void* data, std::size_t size);

}  // namespace vurn::support
