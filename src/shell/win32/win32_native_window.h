// What the Windows dialogs need of a shell window: its native handle. The
// backend's window derives from this beside shell::Window.
#pragma once

#include <windows.h>

#include "shell/window.h"

namespace vurn::shell::win32 {

class NativeWindow {
 public:
  virtual HWND native_handle() const = 0;

 protected:
  ~NativeWindow() = default;
};

// The window's handle, or none for no window or one of another backend.
inline HWND native_handle_of(Window* window) {
  auto* native = dynamic_cast<NativeWindow*>(window);
  return native ? native->native_handle() : nullptr;
}

}  // namespace vurn::shell::win32
