/*
 * Keeps one geometry record per window label behind a mutex and moves values between records and
 * live windows. Restoring writes a record into a window, or reads the window when there is no
 * useful record; move and resize events then edit the record, and closing or saving reads the
 * window once more. Those later steps skip a label that has no record, so window_created has to
 * come before them. An atomic flag keeps moves and resizes raised by a restore from changing the
 * record being applied.
 */
#include "state/geometry_tracker.h"

#include "state/saved_placement.h"

namespace vurn::state {
namespace {

// Stores a successful query's value in `out`.
template <class T, class U>
Result<void> store(Result<T> value, U& out) {
  if (!value) return fail(value.error());
  out = *value;
  return {};
}

// A failing query of the window's state counts as "no".
bool yes(Result<bool> answer) { return answer.value_or(false); }

// Sets the flag for the length of a scope, so that every return path of a restore, early failures
// included, clears it again.
class RestoringFlag {
 public:
  explicit RestoringFlag(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
  ~RestoringFlag() { flag_ = false; }
  RestoringFlag(const RestoringFlag&) = delete;
  RestoringFlag& operator=(const RestoringFlag&) = delete;

 private:
  std::atomic<bool>& flag_;
};

Result<void> show_and_focus(shell::Window& window) {
  if (auto ok = window.show(); !ok) return ok;
  return window.focus();
}

}  // namespace

void GeometryTracker::load(GeometryRecords records) {
  std::lock_guard lock(mutex_);
  records_ = std::move(records);
}

GeometryRecords GeometryTracker::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

void GeometryTracker::window_created(shell::Window& window,
                                     std::span<const shell::Monitor> monitors) {
  // A failed restore leaves the window as the shell made it.
  (void)restore(window, monitors);
  // restore locks the same non-recursive mutex, so the lock is taken only after it has returned.
  // The default record goes in only where a failed restore left the label without one.
  std::lock_guard lock(mutex_);
  records_.try_emplace(window.label(), default_record);
}

Result<void> GeometryTracker::restore(shell::Window& window,
                                      std::span<const shell::Monitor> monitors) {
  // Declared ahead of the lock and so destroyed after it: the flag is up for as long as the mutex
  // is held here.
  RestoringFlag restoring(restoring_);
  std::lock_guard lock(mutex_);
  auto it = records_.find(window.label());
  if (it != records_.end() && it->second != default_record)
    return apply(window, it->second, monitors);

  // This is read before the window is shown below, so `visible` may be recorded as false; a later
  // close or save reads it again.
  auto current = read_current(window);
  if (!current) return fail(current.error());
  records_[window.label()] = *current;
  if (!tracks(StateFlags::visible)) return {};
  return show_and_focus(window);
}

Result<void> GeometryTracker::apply(shell::Window& window, const GeometryRecord& record,
                                    std::span<const shell::Monitor> monitors) {
  if (tracks(StateFlags::decorations))
    if (auto ok = window.set_decorated(record.decorated); !ok) return ok;
  // A window saved on a monitor that is gone is left where the shell puts it.
  if (tracks(StateFlags::position) && on_attached_monitor(record, monitors)) {
    // A maximized record holds the maximized corner in `x`, `y`. If a window at 100, 80 is
    // maximized to -8, -8, moved() leaves 100, 80 in `prev_x`, `prev_y`, and that is where the
    // window goes before it is maximized again.
    auto position = record.maximized ? shell::PhysicalPosition{record.prev_x, record.prev_y}
                                     : shell::PhysicalPosition{record.x, record.y};
    if (auto ok = window.set_outer_position(position); !ok) return ok;
  }
  if (tracks(StateFlags::size))
    if (auto ok = window.set_inner_size({record.width, record.height}); !ok) return ok;
  // Comes after position and size, so that those calls set the normal rectangle before the window
  // is maximized.
  if (tracks(StateFlags::maximized) && record.maximized)
    if (auto ok = window.maximize(); !ok) return ok;
  if (tracks(StateFlags::fullscreen))
    if (auto ok = window.set_fullscreen(record.fullscreen); !ok) return ok;
  if (tracks(StateFlags::visible) && record.visible) return show_and_focus(window);
  return {};
}

Result<GeometryRecord> GeometryTracker::read_current(shell::Window& window) {
  GeometryRecord record;
  if (tracks(StateFlags::size)) {
    shell::PhysicalSize size;
    if (auto ok = store(window.inner_size(), size); !ok) return fail(ok.error());
    record.width = size.width;
    record.height = size.height;
  }
  if (tracks(StateFlags::position)) {
    shell::PhysicalPosition position;
    if (auto ok = store(window.outer_position(), position); !ok) return fail(ok.error());
    record.x = position.x;
    record.y = position.y;
  }
  if (tracks(StateFlags::maximized))
    if (auto ok = store(window.is_maximized(), record.maximized); !ok) return fail(ok.error());
  if (tracks(StateFlags::visible))
    if (auto ok = store(window.is_visible(), record.visible); !ok) return fail(ok.error());
  if (tracks(StateFlags::decorations))
    if (auto ok = store(window.is_decorated(), record.decorated); !ok) return fail(ok.error());
  if (tracks(StateFlags::fullscreen))
    if (auto ok = store(window.is_fullscreen(), record.fullscreen); !ok) return fail(ok.error());
  return record;
}

void GeometryTracker::moved(shell::Window& window, shell::PhysicalPosition position) {
  // An event raised from inside a restore arrives on the thread that already holds the mutex, so
  // it must leave here before locking.
  if (!tracks(StateFlags::position) || restoring_) return;
  if (yes(window.is_minimized())) return;
  std::lock_guard lock(mutex_);
  auto it = records_.find(window.label());
  if (it == records_.end()) return;
  // Moves while maximized count too: that keeps the position from before
  // maximizing in prev_x, prev_y.
  GeometryRecord& record = it->second;
  record.prev_x = record.x;
  record.prev_y = record.y;
  record.x = position.x;
  record.y = position.y;
}

void GeometryTracker::resized(shell::Window& window, shell::PhysicalSize size) {
  if (!tracks(StateFlags::size) || restoring_) return;
  // The normal size survives minimizing and maximizing.
  if (yes(window.is_minimized()) || yes(window.is_maximized())) return;
  std::lock_guard lock(mutex_);
  auto it = records_.find(window.label());
  if (it == records_.end()) return;
  it->second.width = size.width;
  it->second.height = size.height;
}

// records_for_save reads only the windows it is handed, so for a window that closes earlier this
// is the last reading. If a query fails, the fields updated before it stay updated.
void GeometryTracker::close_requested(shell::Window& window) {
  std::lock_guard lock(mutex_);
  auto it = records_.find(window.label());
  if (it == records_.end()) return;
  (void)update_from(window, it->second);
}

Result<GeometryRecords> GeometryTracker::records_for_save(
    std::span<const std::shared_ptr<shell::Window>> live) {
  std::lock_guard lock(mutex_);
  for (const auto& window : live) {
    auto it = records_.find(window->label());
    if (it == records_.end()) continue;
    if (auto ok = update_from(*window, it->second); !ok) return fail(ok.error());
  }
  // Records whose window is not in `live`, such as those loaded from the file for a window never
  // opened, are returned unchanged.
  return records_;
}

// Writes straight into the record, with size and place last because they are taken only from a
// window in its normal state.
Result<void> GeometryTracker::update_from(shell::Window& window, GeometryRecord& record) {
  bool maximized = false;
  bool minimized = false;
  if (tracks(StateFlags::size | StateFlags::position | StateFlags::maximized))
    if (auto ok = store(window.is_maximized(), maximized); !ok) return ok;
  if (tracks(StateFlags::size | StateFlags::position))
    if (auto ok = store(window.is_minimized(), minimized); !ok) return ok;

  if (tracks(StateFlags::maximized)) record.maximized = maximized;
  if (tracks(StateFlags::fullscreen))
    if (auto ok = store(window.is_fullscreen(), record.fullscreen); !ok) return ok;
  if (tracks(StateFlags::decorations))
    if (auto ok = store(window.is_decorated(), record.decorated); !ok) return ok;
  if (tracks(StateFlags::visible))
    if (auto ok = store(window.is_visible(), record.visible); !ok) return ok;
  // Maximized or minimized, the window's size and place are not its own:
  // keep the last normal ones.
  if (maximized || minimized) return {};

  if (tracks(StateFlags::size)) {
    shell::PhysicalSize size;
    if (auto ok = store(window.inner_size(), size); !ok) return ok;
    // A size with a zero width or height does not replace the last usable one.
    if (size.width != 0 && size.height != 0) {
      record.width = size.width;
      record.height = size.height;
    }
  }
  if (tracks(StateFlags::position)) {
    shell::PhysicalPosition position;
    if (auto ok = store(window.outer_position(), position); !ok) return ok;
    record.x = position.x;
    record.y = position.y;
  }
  return {};
}

}  // namespace vurn::state
