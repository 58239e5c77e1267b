/*
 * Takes print_page and save_file by name and leaves the rest to the caller. True means the call
 * was taken, even if it was rejected for want of a window. Saving moves the call into a task, so
 * `call` must not be used afterwards.
 */
#include "commands/dispatcher.h"

#include "app/application.h"
#include "bridge/arguments.h"
#include "commands/print_page.h"
#include "commands/save_file.h"

namespace vurn::commands {

bool dispatch_command(bridge::Call& call) {
  if (call.command == print_page_name) {
    auto window = bridge::take_window(call);
    if (!window) {
      call.responder.reject(window.error());
      return true;
    }
    print_page(**window);
    call.responder.resolve(nullptr);
    return true;
  }
  if (call.command == save_file_name) {
    // Nothing is looked at here: the task decodes the arguments.
    call.app->tasks().spawn(
        [call = std::move(call)]() mutable { run_save_file(std::move(call)); });
    return true;
  }
  return false;
}

}  // namespace vurn::commands
