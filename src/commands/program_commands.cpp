/*
 * Registers print_page, save_file and the app version command in the command table. Printing and
 * the version answer run on the main thread, while save_file runs on a worker because its text can
 * be large.
 */
#include "commands/program_commands.h"

#include "bridge/arguments.h"
#include "shell/print_page.h"
#include "commands/save_file.h"

namespace vurn::commands {

// save_file gets two callbacks: the last is told the text size ahead of the command and starts a
// dialog early from 8 << 20 = 8388608 upwards.
void add_program_commands(bridge::CommandTable& table, DialogPresenter& dialogs) {
  table.add<std::shared_ptr<shell::Window>>(
      "print_page", bridge::RunsOn::main_thread, bridge::calling_window,
      [](std::shared_ptr<shell::Window> window, bridge::Call& call) {
        shell::print_page(*window);
        call.responder.resolve(nullptr);
      });
  // Nothing is looked at on the main thread: the worker decodes the arguments.
  table.add(
      "save_file", bridge::RunsOn::worker,
      [&dialogs](bridge::Call& call) { run_save_file(call, dialogs); },
      bridge::LargeTexts::in_parts,
      [&dialogs](std::size_t text_size) { foresee_save_file(text_size, dialogs); });
}

void add_app_commands(bridge::CommandTable& table, std::string version_text) {
  table.add(bridge::plugin_command_key("app", "version"), bridge::RunsOn::main_thread,
            [version_text = std::move(version_text)](bridge::Call& call) {
              // Passed without a move, so the stored text is still there for the next call.
              call.responder.resolve(version_text);
            });
}

}  // namespace vurn::commands
