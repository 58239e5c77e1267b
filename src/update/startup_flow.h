// The startup update task: check once, offer the update, install on consent.
#pragma once

#include <functional>
#include <optional>

#include "shell/dialogs.h"
#include "update/app_updater.h"
#include "update/update_record.h"

namespace vurn::update {

// What the task needs besides the updater.
struct StartupUpdateHost {
  // Shows the box on the main thread and waits for the answer; none when it
  // could not be shown. Never called on the main thread.
  std::function<std::optional<shell::MessageAnswer>(shell::MessageRequest)> ask;
  // Ends the program and starts it again.
  std::function<void()> restart;
};

// The task itself, on a worker: it blocks while the network answers and
// while the update dialog is open. The caller never learns its outcome.
void run_startup_update(const AppUpdater& updater, const StartupUpdateHost& host);

// The message box that offers the update.
shell::MessageRequest update_dialog(const UpdateRecord& record);

}  // namespace vurn::update
