#include "commands/message_box.h"

#include "app/application.h"
#include "runtime/oneshot.h"

namespace vurn::commands {

std::optional<shell::MessageAnswer> show_message_and_wait(
    const std::shared_ptr<app::Application>& app, shell::MessageRequest request) {
  auto [sender, receiver] = runtime::oneshot<shell::MessageAnswer>();
  // A task the loop no longer takes, or a box that cannot be shown, drops
  // the sender, which ends the wait with none.
  app->post([app, request = std::move(request), sender = std::move(sender)]() mutable {
    app->dialogs().show_message(std::move(request),
                                [sender](shell::MessageAnswer answer) { sender.send(answer); });
  });
  return std::move(receiver).wait();
}

}  // namespace vurn::commands
