// The setup step: starts the startup update task, then builds the Main window
// on the dashboard.
#pragma once

#include "app/application.h"

namespace vurn::app {

inline constexpr std::string_view main_window_label = "main";

Result<void> setup_main_window(const AppHandle& app);

}  // namespace vurn::app
