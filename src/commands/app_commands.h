// The shell's own "app" commands: plugin:app|version.
#pragma once

#include "bridge/call.h"

namespace vurn::commands {

inline constexpr std::string_view app_commands_name = "app";

// Takes the call when it names one of the app commands.
bool handle_app_command(bridge::Call& call);

}  // namespace vurn::commands
