// The start-up routine: assembles the application in its fixed order, builds
// the compiled settings and runs the event loop.
#pragma once

#include <memory>

#include "app/builder.h"
#include "shell/platform.h"

namespace vurn::app {

// The five facilities, the dispatcher and the setup step, in order.
Builder assemble();

// Returns the exit code; start-up failures end the process with 101.
int start(std::unique_ptr<shell::Platform> platform);

}  // namespace vurn::app
