// Shows the program's dialogs for pages and tasks: on the main thread, modal
// to the calling window while it is still open.
#pragma once

#include <memory>
#include <optional>

#include "bridge/page_host.h"
#include "shell/dialogs.h"

namespace vurn::commands {

class DialogPresenter {
 public:
  // Both outlive the presenter; `dialogs` is used on the main thread only.
  DialogPresenter(bridge::PageHost& pages, shell::Dialogs& dialogs)
      : pages_(pages), dialogs_(dialogs) {}

  // Any thread; return at once. The dialog is shown on the main thread,
  // modal to `owner` when there is one; `done` is called there once, or
  // dropped unused when the dialog cannot be shown (the loop has ended, the
  // owner has closed).
  void show_message(shell::MessageRequest request, std::shared_ptr<shell::Window> owner,
                    shell::MessageCompletion done);
  void show_file_dialog(shell::FileDialogRequest request, std::shared_ptr<shell::Window> owner,
                        shell::FileCompletion done);
  // Any thread: an ownerless file dialog may follow, what for is not known
  // yet.
  void expect_file_dialog();
  // Any thread: this ownerless file dialog will probably follow, once the
  // caller has done what comes before it.
  void prepare_file_dialog(shell::FileDialogRequest request);

  // Shows an ownerless box and waits for its answer: never on the main
  // thread, which must stay free to show it. None when it could not be shown.
  std::optional<shell::MessageAnswer> ask(shell::MessageRequest request);

 private:
  // Calls `show` of the dialogs on the main thread with the owner still
  // open; otherwise `done` is dropped unused.
  template <class Request, class Completion>
  void show(void (shell::Dialogs::*show)(Request, Completion), Request request,
            std::shared_ptr<shell::Window> owner, Completion done);

  bridge::PageHost& pages_;
  shell::Dialogs& dialogs_;
};

}  // namespace vurn::commands
