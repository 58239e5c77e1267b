// The geometry facility: reopens every window where and as it was left. It
// reads the geometry file once at set-up, restores each window as it is
// created, follows its moves and resizes, and writes the file when the event
// loop ends in an orderly way. It never reports a failure.
#pragma once

#include <memory>

#include "app/facility.h"
#include "state/geometry_tracker.h"

namespace vurn::state {

class WindowStateFacility final : public app::Facility {
 public:
  explicit WindowStateFacility(StateFlags tracked = StateFlags::all) : tracker_(tracked) {}

  std::string_view name() const override { return "window-state"; }
  Result<void> init(const app::AppHandle& app) override;
  void on_window_created(shell::Window& window) override;
  void on_window_moved(shell::Window& window, shell::PhysicalPosition position) override;
  void on_window_resized(shell::Window& window, shell::PhysicalSize size) override;
  void on_close_requested(shell::Window& window) override;
  void on_exit() override;

 private:
  // Not owning: the application owns its facilities.
  std::weak_ptr<app::Application> app_;
  GeometryTracker tracker_;
};

}  // namespace vurn::state
