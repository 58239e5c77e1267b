// The startup update task: check once, offer the update, install on consent.
#pragma once

#include <memory>

namespace vurn::app {
class Application;
}

namespace vurn::update {

// Runs detached on the task runtime; the caller never learns its outcome.
void start_startup_update(const std::shared_ptr<app::Application>& app);

}  // namespace vurn::update
