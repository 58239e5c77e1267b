// The startup update task: check once, offer the update, install on consent.
#pragma once

#include <memory>

#include "shell/dialogs.h"
#include "update/update_record.h"

namespace vurn::app {
class Application;
}

namespace vurn::update {

// Runs detached on the task runtime; the caller never learns its outcome.
void start_startup_update(const std::shared_ptr<app::Application>& app);

// The task itself, on a worker: it blocks while the network answers and
// while the update dialog is open.
void run_startup_update(const std::shared_ptr<app::Application>& app);

// The message box that offers the update.
shell::MessageRequest update_dialog(const UpdateRecord& record);

}  // namespace vurn::update
