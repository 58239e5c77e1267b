#include "commands/dispatcher.h"

namespace vurn::commands {

bool dispatch_command(bridge::Call&) { return false; }

}  // namespace vurn::commands
