// The program's own page commands, whose keys have no "plugin:" prefix:
// print_page and save_file; and the shell's "app" commands: plugin:app|version.
#pragma once

#include <string>

#include "bridge/command_table.h"
#include "commands/dialog_presenter.h"

namespace vurn::commands {

// `dialogs` outlives the table.
void add_program_commands(bridge::CommandTable& table, DialogPresenter& dialogs);

// plugin:app|version answers `version_text`.
void add_app_commands(bridge::CommandTable& table, std::string version_text);

}  // namespace vurn::commands
