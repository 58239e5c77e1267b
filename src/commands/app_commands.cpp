/*
 * Answers `version` with the version text from the application's settings and leaves other
 * commands untaken.
 */
#include "commands/app_commands.h"

#include "app/application.h"

namespace vurn::commands {

bool handle_app_command(bridge::Call& call) {
  if (call.command != "version") return false;
  call.responder.resolve(call.app->settings().identity.version_text);
  return true;
}

}  // namespace vurn::commands
