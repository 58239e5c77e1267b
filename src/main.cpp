// Process entry: the start-up routine on the main thread.
#include "app/startup.h"
#include "shell/platform.h"

int main() { return vurn::app::start(vurn::shell::make_platform()); }
