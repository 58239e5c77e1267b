// One native top-level window holding exactly one web view. Implemented by a
// backend; every method is called on the main thread.
#pragma once

#include <string>
#include <string_view>

#include "shell/geometry.h"
#include "support/result.h"

namespace vurn::shell {

class Window {
 public:
  virtual ~Window() = default;

  // The label names both the window and its web view.
  virtual const std::string& label() const = 0;

  // Geometry, in physical pixels.
  virtual Result<PhysicalSize> inner_size() = 0;
  virtual Result<PhysicalPosition> outer_position() = 0;
  virtual Result<double> scale_factor() = 0;
  virtual Result<bool> is_maximized() = 0;
  virtual Result<bool> is_minimized() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_decorated() = 0;
  virtual Result<bool> is_fullscreen() = 0;
  virtual Result<void> set_outer_position(PhysicalPosition position) = 0;
  virtual Result<void> set_inner_size(PhysicalSize size) = 0;
  virtual Result<void> set_decorated(bool decorated) = 0;
  virtual Result<void> set_fullscreen(bool fullscreen) = 0;
  virtual Result<void> maximize() = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> focus() = 0;

  // Runs `script` in the top-level document of the page now shown, without
  // waiting; whatever the engine reports back is discarded.
  virtual void execute_script(std::string_view script) = 0;

  // Number of web views in this window (the bridge's calling-window rule).
  virtual int webview_count() const { return 1; }
};

}  // namespace vurn::shell
