// Printing a page through the web view's own print flow, for the print_page
// command and the backends' print key alike.
#pragma once

#include "shell/window.h"

namespace vurn::shell {

// Queues the page's own print function in the window's top-level document
// and returns at once; what the user then does is not reported. The page's
// own function runs: one it replaced is the one that runs.
inline void print_page(Window& window) { window.execute_script("window.print()"); }

}  // namespace vurn::shell
