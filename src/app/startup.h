// The start-up routine: builds the compiled settings, assembles the
// application in its fixed order and runs the event loop.
#pragma once

#include <memory>

#include "app/application.h"
#include "shell/platform.h"
#include "state/window_state.h"
#include "update/app_updater.h"

namespace vurn::app {

// What the updater and the geometry facility are handed by `app`.
update::UpdaterEnvironment updater_environment(Application& app);
state::WindowStateHost window_state_host(Application& app);

// The five facilities in order, the program's and the app commands, and the
// setup step. Fails on updater settings the program cannot use.
Result<void> assemble(Application& app);

// Returns the exit code; start-up failures end the process with 101.
int start(std::unique_ptr<shell::Platform> platform);

}  // namespace vurn::app
