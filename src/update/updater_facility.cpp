#include "update/updater_facility.h"

#include "app/application.h"
#include "shell/window.h"
#include "update/page_commands.h"

namespace vurn::update {

Result<void> UpdaterFacility::init(const app::AppHandle& app) {
  auto settings = parse_updater_settings(app->settings().updater);
  if (!settings) return fail(settings.error());
  settings_ = std::move(*settings);
  return {};
}

bool UpdaterFacility::handle(bridge::Call& call) { return start_page_command(call, resources_); }

// A window holds one web view, named by the window's label.
void UpdaterFacility::on_window_destroyed(shell::Window& window) {
  resources_.close_all(window.label());
}

void UpdaterFacility::on_pre_exit() { resources_.clear(); }

}  // namespace vurn::update
