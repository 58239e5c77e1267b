/*
 * Turns a page's exit and restart calls into requests to ProcessControl, both registered for the
 * main thread. The exit code is read as a 32-bit integer before the handler runs.
 */
#include "commands/process_facility.h"

#include "bridge/arguments.h"

namespace vurn::commands {
namespace {

Result<std::int32_t> exit_code(const bridge::Call& call) { return bridge::read_i32(call, "code"); }

}  // namespace

void ProcessFacility::add_commands(bridge::CommandTable& table) {
  // The handlers capture the ProcessControl itself, not this, so they rely on its lifetime and not
  // on the facility's.
  ProcessControl& process = process_;
  table.add<std::int32_t>(bridge::plugin_command_key(name(), "exit"), bridge::RunsOn::main_thread,
                          exit_code, [&process](std::int32_t code, bridge::Call& call) {
                            call.responder.resolve(nullptr);
                            process.exit(code);
                          });
  table.add(bridge::plugin_command_key(name(), "restart"), bridge::RunsOn::main_thread,
            [&process](bridge::Call& call) {
              call.responder.resolve(nullptr);
              process.restart();
            });
}

}  // namespace vurn::commands
