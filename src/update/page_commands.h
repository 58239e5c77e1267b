// The updater's commands for the program's own pages: check, download,
// install and download_and_install. Each runs on a worker and answers its
// call from there.
#pragma once

#include <string_view>

#include "bridge/command_table.h"
#include "bridge/page_host.h"
#include "update/app_updater.h"
#include "update/resource_table.h"

namespace vurn::update {

// Everything the commands use; all of it outlives the program's tasks.
struct PageCommandContext {
  const AppUpdater& updater;
  ResourceTable& resources;
  bridge::PageHost& pages;  // for the download's progress channel
};

// Adds the four commands under "plugin:<plugin>|…".
void add_page_commands(bridge::CommandTable& table, std::string_view plugin,
                       PageCommandContext context);

}  // namespace vurn::update
