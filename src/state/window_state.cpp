#include "state/window_state.h"

#include "app/application.h"
#include "state/window_state_file.h"

namespace vurn::state {

Result<void> WindowStateFacility::init(const app::AppHandle& app) {
  app_ = app;
  // Without a configuration directory or a usable file: no records.
  if (auto dir = app->config_dir()) tracker_.load(load_window_state(*dir));
  return {};
}

void WindowStateFacility::on_window_created(shell::Window& window) {
  auto app = app_.lock();
  if (!app) return;
  tracker_.window_created(window, app->monitors());
}

void WindowStateFacility::on_window_moved(shell::Window& window, shell::PhysicalPosition position) {
  tracker_.moved(window, position);
}

void WindowStateFacility::on_window_resized(shell::Window& window, shell::PhysicalSize size) {
  tracker_.resized(window, size);
}

void WindowStateFacility::on_close_requested(shell::Window& window) {
  tracker_.close_requested(window);
}

void WindowStateFacility::on_exit() {
  auto app = app_.lock();
  if (!app) return;
  auto dir = app->config_dir();
  if (!dir) return;
  auto records = tracker_.records_for_save(app->windows());
  if (!records) return;
  // A failed save leaves the previous file.
  (void)save_window_state(app->system(), *dir, *records);
}

}  // namespace vurn::state
