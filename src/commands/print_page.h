// print_page: the page prints itself through the web view's own print flow.
#pragma once

#include <string_view>

#include "shell/window.h"

namespace vurn::commands {

inline constexpr std::string_view print_page_name = "print_page";

// Queues the page's own print function in the window's top-level document
// and returns at once; what the user then does is not reported.
void print_page(shell::Window& window);

}  // namespace vurn::commands
