#include "commands/print_page.h"

namespace vurn::commands {

void print_page(shell::Window& window) {
  // The page's own print function: one it replaced is the one that runs.
  window.execute_script("window.print()");
}

}  // namespace vurn::commands
