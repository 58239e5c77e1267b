// A top-level window of the program: an HWND whose client area holds the
// web view. Sizes and positions are physical pixels; the logical sizes it is
// created with are scaled by the DPI of the monitor it opens on, and the
// minimum size follows the window across monitors. Main thread only; owned
// through a shared_ptr (the core holds it while the window exists).
#pragma once

#include <windows.h>

#include <memory>
#include <span>
#include <string>

#include "shell/platform.h"
#include "shell/win32/win32_native_window.h"
#include "shell/win32/win32_window_content.h"

namespace vurn::shell::win32 {

class Win32Window final : public Window, public NativeWindow {
 public:
  // The icon is 32-bit RGBA, `icon_size` pixels square; empty for none.
  static Result<std::shared_ptr<Win32Window>> create(Host& host, const WindowOptions& options,
                                                     std::span<const unsigned char> icon_rgba,
                                                     int icon_size);
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Puts the web view in the client area; it gets the current size at once.
  void set_content(std::unique_ptr<WindowContent> content);

  const std::string& label() const override { return label_; }
  Result<PhysicalSize> inner_size() override;
  Result<PhysicalPosition> outer_position() override;
  Result<double> scale_factor() override;
  Result<bool> is_maximized() override;
  Result<bool> is_minimized() override;
  Result<bool> is_visible() override;
  Result<bool> is_decorated() override;
  Result<bool> is_fullscreen() override;
  Result<void> set_outer_position(PhysicalPosition position) override;
  Result<void> set_inner_size(PhysicalSize size) override;
  Result<void> set_decorated(bool decorated) override;
  Result<void> set_fullscreen(bool fullscreen) override;
  Result<void> maximize() override;
  Result<void> show() override;
  Result<void> focus() override;
  void execute_script(std::string_view script) override;

  HWND native_handle() const override { return window_; }
  UINT dpi() const { return dpi_; }

 private:
  Win32Window(Host& host, const WindowOptions& options);
  static LRESULT CALLBACK procedure(HWND, UINT, WPARAM, LPARAM);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  Result<void> alive() const;
  DWORD style() const;
  RECT client_rect() const;
  // The window's outer size for a client area of `client`.
  SIZE outer_size(SIZE client) const;
  void resize_content();
  void on_destroyed();

  Host& host_;
  std::string label_;
  LogicalSize min_inner_size_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  UINT dpi_ = 96;
  bool decorated_ = true;
  bool fullscreen_ = false;
  bool maximize_on_show_ = false;
  // Where the window was before it went full screen.
  WINDOWPLACEMENT before_fullscreen_{};
  // Set while the object is being destroyed: the host hears nothing more.
  bool detached_ = false;
  std::unique_ptr<WindowContent> content_;
};

}  // namespace vurn::shell::win32
