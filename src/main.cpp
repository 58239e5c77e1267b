// Process entry: the start-up routine on the main thread.
#include "app/startup.h"
#include "app/startup_failure.h"
#include "shell/platform.h"

int main() {
  // Making the platform can fail too: it counts as part of the start.
  return vurn::app::guard_main_thread(
      [] { return vurn::app::start(vurn::shell::make_platform()); });
}
