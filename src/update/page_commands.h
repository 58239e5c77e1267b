// The updater's commands for the program's own pages: check, download,
// install and download_and_install. Each runs as a task of its own and
// answers its call from there.
#pragma once

#include "bridge/call.h"
#include "update/resource_table.h"

namespace vurn::update {

// Takes the call, starting its task, when it names one of the commands;
// returns false and leaves the call untouched otherwise. `resources` must
// outlive the application's tasks.
bool start_page_command(bridge::Call& call, ResourceTable& resources);

}  // namespace vurn::update
