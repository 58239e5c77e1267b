#include "commands/dialog_presenter.h"

#include "runtime/oneshot.h"
#include "shell/window.h"

namespace vurn::commands {

// Runs `show` on the main thread with the owner still open; otherwise the
// lambda, and with it the completion it holds, is dropped.
template <class Show>
void DialogPresenter::on_main_with_owner(std::shared_ptr<shell::Window> owner, Show show) {
  pages_.post([this, owner = std::move(owner), show = std::move(show)]() mutable {
    if (owner && pages_.window(owner->label()) != owner) return;
    show(dialogs_, owner.get());
  });
}

void DialogPresenter::show_message(shell::MessageRequest request,
                                   std::shared_ptr<shell::Window> owner,
                                   shell::MessageCompletion done) {
  on_main_with_owner(std::move(owner), [request = std::move(request), done = std::move(done)](
                                           shell::Dialogs& dialogs, shell::Window* owner) mutable {
    request.owner = owner;
    dialogs.show_message(std::move(request), std::move(done));
  });
}

void DialogPresenter::show_file_dialog(shell::FileDialogRequest request,
                                       std::shared_ptr<shell::Window> owner,
                                       shell::FileCompletion done) {
  on_main_with_owner(std::move(owner), [request = std::move(request), done = std::move(done)](
                                           shell::Dialogs& dialogs, shell::Window* owner) mutable {
    request.owner = owner;
    dialogs.show_file_dialog(std::move(request), std::move(done));
  });
}

std::optional<shell::MessageAnswer> DialogPresenter::ask(shell::MessageRequest request) {
  auto [sender, receiver] = runtime::oneshot<shell::MessageAnswer>();
  // A task the loop no longer takes, or a box that cannot be shown, drops
  // the sender, which ends the wait with none.
  show_message(std::move(request), nullptr,
               [sender = std::move(sender)](shell::MessageAnswer answer) { sender.send(answer); });
  return std::move(receiver).wait();
}

}  // namespace vurn::commands
