// A facility: a named bundle of commands, page scripts and window hooks,
// registered with the application at start-up. Its name is the middle part of
// its command keys ("plugin:<name>|<command>").
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/call.h"
#include "shell/geometry.h"
#include "support/result.h"

namespace vurn::shell {
class Window;
}

namespace vurn::app {

class Application;
using AppHandle = std::shared_ptr<Application>;

class Facility {
 public:
  virtual ~Facility() = default;

  virtual std::string_view name() const = 0;

  // Called once, in registration order, before the event loop starts and
  // before any window exists.
  virtual Result<void> init(const AppHandle& app) {
    (void)app;
    return {};
  }

  // Scripts this facility adds to every top-level document.
  virtual std::vector<std::string> page_scripts() const { return {}; }

  // Takes the call, and with it the duty to answer, when the facility knows
  // `call.command`; returns false and leaves the call untouched otherwise.
  virtual bool handle(bridge::Call& call) {
    (void)call;
    return false;
  }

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

}  // namespace vurn::app
