// The record cache of the geometry facility and its rules: restoring a window
// from its record, following its moves and resizes, and reading it back from
// the live window. Works on shell::Window alone, so any window can drive it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <span>

#include "shell/geometry.h"
#include "shell/window.h"
#include "state/geometry_record.h"
#include "support/result.h"

namespace vurn::state {

class GeometryTracker {
 public:
  explicit GeometryTracker(StateFlags tracked = StateFlags::all) : tracked_(tracked) {}

  void load(GeometryRecords records);
  GeometryRecords records() const;

  // Restores the window from its record, then makes sure it has one.
  void window_created(shell::Window& window, std::span<const shell::Monitor> monitors);

  // Applies the window's record; without one (or with only the default
  // record) records the window as it is. Stops at the first failing window
  // operation; the steps done stay done.
  Result<void> restore(shell::Window& window, std::span<const shell::Monitor> monitors);

  void moved(shell::Window& window, shell::PhysicalPosition position);
  void resized(shell::Window& window, shell::PhysicalSize size);
  void close_requested(shell::Window& window);

  // Updates the records of `live` from the windows and returns all records
  // for saving; the first failing window query fails the whole call.
  Result<GeometryRecords> records_for_save(std::span<const std::shared_ptr<shell::Window>> live);

 private:
  Result<void> apply(shell::Window& window, const GeometryRecord& record,
                     std::span<const shell::Monitor> monitors);
  Result<GeometryRecord> read_current(shell::Window& window);
  Result<void> update_from(shell::Window& window, GeometryRecord& record);
  bool tracks(StateFlags aspects) const { return has_any(tracked_, aspects); }

  StateFlags tracked_;
  mutable std::mutex mutex_;
  GeometryRecords records_;
  // Set for the whole of a restore. Handlers only test it: the events they
  // get may be raised from inside a restore, on the same thread.
  std::atomic<bool> restoring_{false};
};

}  // namespace vurn::state
