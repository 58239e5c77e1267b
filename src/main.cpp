// Process entry: the start-up routine on the main thread.
#include "app/startup.h"
#include "app/startup_failure.h"
#include "runtime/heap.h"
#include "shell/platform.h"

int main() {
  // First: the engine's libraries have started a thread of their own
  // already, and the setting holds only from the next heap made.
  vurn::runtime::use_one_heap();
  // Making the platform can fail too: it counts as part of the start.
  return vurn::app::guard_main_thread(
      [] { return vurn::app::start(vurn::shell::make_platform()); });
}
