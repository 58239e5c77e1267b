// A message box for a worker thread: the box is shown on the main thread
// while the calling worker waits for the answer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "runtime/oneshot.h"
#include "shell/dialogs.h"

namespace vurn::shell {

// `host` queues tasks for the main thread (`bool post(std::function<void()>)`,
// false once the loop is gone) and there hands out the dialogs
// (`Dialogs& dialogs()`); the task holds it until it has run. Never call this
// on the main thread, which must stay free to show the box. None when the box
// could not be shown at all.
template <class Host>
std::optional<MessageAnswer> show_message_and_wait(const std::shared_ptr<Host>& host,
                                                   MessageRequest request) {
  auto [sender, receiver] = runtime::oneshot<MessageAnswer>();
  // A task the loop no longer takes, or a box that cannot be shown, drops
  // the sender, which ends the wait with none.
  host->post([host, request = std::move(request), sender = std::move(sender)]() mutable {
    host->dialogs().show_message(std::move(request),
                                 [sender](MessageAnswer answer) { sender.send(answer); });
  });
  return std::move(receiver).wait();
}

}  // namespace vurn::shell
