/*
 * Passes window events on to the tracker and ties it to the geometry file. init has to run before
 * windows are created, since loading replaces all records the tracker holds.
 */
#include "state/window_state.h"

#include "state/window_state_file.h"

namespace vurn::state {

Result<void> WindowStateFacility::init() {
  // Without a configuration directory or a usable file: no records.
  if (host_.config_dir) tracker_.load(load_window_state(*host_.config_dir));
  return {};
}

void WindowStateFacility::on_window_created(shell::Window& window) {
  tracker_.window_created(window, host_.monitors());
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
  if (!host_.config_dir) return;
  // Windows still open are read once more; if one query fails, nothing is written and the earlier
  // file stays.
  auto records = tracker_.records_for_save(host_.windows());
  if (!records) return;
  // A failed save leaves the previous file.
  (void)save_window_state(host_.system, *host_.config_dir, *records);
}

}  // namespace vurn::state
