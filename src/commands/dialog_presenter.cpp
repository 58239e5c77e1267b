/*
 * Carries dialog requests from any thread to the main thread by posting tasks to the page host.
 * Both kinds of dialog go through one template, which checks the owner when the task runs, not
 * when it is posted. The blocking form is built on the same path, with a oneshot channel as its
 * completion.
 */
#include "commands/dialog_presenter.h"

#include "runtime/oneshot.h"
#include "shell/window.h"

namespace vurn::commands {

template <class Request, class Completion>
void DialogPresenter::show(void (shell::Dialogs::*show)(Request, Completion), Request request,
                           std::shared_ptr<shell::Window> owner, Completion done) {
  pages_.post([this, show, request = std::move(request), owner = std::move(owner),
               done = std::move(done)]() mutable {
    // The owner may have closed while the task was queued. Comparing the pointer, not just the
    // label, also rules out a newer window under the same label. Returning destroys `done`
    // uncalled.
    if (owner && pages_.window(owner->label()) != owner) return;
    // A plain pointer, null without an owner; the task's own shared_ptr keeps the window alive
    // during the call below.
    request.owner = owner.get();
    (dialogs_.*show)(std::move(request), std::move(done));
  });
}

void DialogPresenter::show_message(shell::MessageRequest request,
                                   std::shared_ptr<shell::Window> owner,
                                   shell::MessageCompletion done) {
  show(&shell::Dialogs::show_message, std::move(request), std::move(owner), std::move(done));
}

void DialogPresenter::show_file_dialog(shell::FileDialogRequest request,
                                       std::shared_ptr<shell::Window> owner,
                                       shell::FileCompletion done) {
  show(&shell::Dialogs::show_file_dialog, std::move(request), std::move(owner), std::move(done));
}

void DialogPresenter::expect_file_dialog() {
  pages_.post([this] { dialogs_.expect_file_dialog(); });
}

void DialogPresenter::prepare_file_dialog(shell::FileDialogRequest request) {
  pages_.post([this, request = std::move(request)] { dialogs_.prepare_file_dialog(request); });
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
