// A facility: a named bundle of page commands, page scripts and window hooks.
// It is built with the narrow interfaces it needs and registered with the
// application at start-up, in order. Its name is the middle part of its
// command keys ("plugin:<name>|<command>").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bridge/command_table.h"
#include "shell/geometry.h"
#include "support/result.h"

namespace vurn::shell {
class Window;
}

namespace vurn::bridge {

class Facility {
 public:
  virtual ~Facility() = default;

  virtual std::string_view name() const = 0;

  // Called once, in registration order, before the event loop starts and
  // before any window exists. An error stops the program's start.
  virtual Result<void> init() { return {}; }

  // Adds the facility's commands to the table, under its own name.
  virtual void add_commands(CommandTable& table) { (void)table; }

  // Scripts this facility adds to every top-level document.
  virtual std::vector<std::string> page_scripts() const { return {}; }

  // Window hooks, on the main thread.
  virtual void on_window_created(shell::Window&) {}
  virtual void on_window_moved(shell::Window&, shell::PhysicalPosition) {}
  virtual void on_window_resized(shell::Window&, shell::PhysicalSize) {}
  virtual void on_close_requested(shell::Window&) {}
  virtual void on_window_destroyed(shell::Window&) {}
  virtual void on_document_started(shell::Window&) {}

  // The event loop has ended in an orderly way (not on the installer hand-off).
  virtual void on_exit() {}
  // The pre-exit hook: release what the application holds for pages.
  virtual void on_pre_exit() {}
};

}  // namespace vurn::bridge
