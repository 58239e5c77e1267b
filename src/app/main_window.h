// The setup step: starts the startup update task, then builds the Main window
// on the dashboard.
#pragma once

#include "app/application.h"
#include "commands/dialog_presenter.h"
#include "commands/opener_facility.h"
#include "update/app_updater.h"

namespace vurn::app {

inline constexpr std::string_view main_window_label = "main";

// What the Main window and the startup update are handed; all of it lives
// as long as the application.
struct MainWindowServices {
  const commands::OpenerFacility& opener;  // the navigation hand-off
  commands::DialogPresenter& dialogs;      // the update offer
  const update::AppUpdater& updater;
};

Result<void> setup_main_window(Application& app, const MainWindowServices& services);

// The main window's top-frame rules. Known from the settings alone, so the
// engine can prepare them while it starts, before the window exists.
std::string main_window_rules(const CompiledSettings& settings);

}  // namespace vurn::app
