// The geometry facility: reopens every window where and as it was left. It
// reads the geometry file once at set-up, restores each window as it is
// created, follows its moves and resizes, and writes the file when the event
// loop ends in an orderly way. It never reports a failure.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bridge/facility.h"
#include "shell/platform.h"
#include "state/geometry_tracker.h"

namespace vurn::state {

// What the facility reads of the running program, on the main thread.
struct WindowStateHost {
  // Where the geometry file lives; none: nothing is read or written.
  std::optional<std::filesystem::path> config_dir;
  shell::System& system;  // outlives the facility
  std::function<std::vector<shell::Monitor>()> monitors;
  std::function<std::vector<std::shared_ptr<shell::Window>>()> windows;
};

class WindowStateFacility final : public bridge::Facility {
 public:
  explicit WindowStateFacility(WindowStateHost host, StateFlags tracked = StateFlags::all)
      : host_(std::move(host)), tracker_(tracked) {}

  std::string_view name() const override { return "window-state"; }
  Result<void> init() override;
  void on_window_created(shell::Window& window) override;
  void on_window_moved(shell::Window& window, shell::PhysicalPosition position) override;
  void on_window_resized(shell::Window& window, shell::PhysicalSize size) override;
  void on_close_requested(shell::Window& window) override;
  void on_exit() override;

 private:
  WindowStateHost host_;
  GeometryTracker tracker_;
};

}  // namespace vurn::state
