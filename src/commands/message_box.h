// The dialog facility's blocking message box, for tasks: the box is shown on
// the main thread while the calling worker waits for the answer.
#pragma once

#include <memory>
#include <optional>

#include "shell/dialogs.h"

namespace vurn::app {
class Application;
}

namespace vurn::commands {

// Never call it on the main thread, which must stay free to show the box.
// None when the box could not be shown at all.
std::optional<shell::MessageAnswer> show_message_and_wait(
    const std::shared_ptr<app::Application>& app, shell::MessageRequest request);

}  // namespace vurn::commands
