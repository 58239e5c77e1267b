// The program's own command dispatcher: print_page and save_file.
#pragma once

#include "bridge/call.h"

namespace vurn::commands {

// Takes the call when its name is one of the program's commands.
bool dispatch_command(bridge::Call& call);

}  // namespace vurn::commands
