// What a window holds in its client area: the web view, sized with the window
// and torn down with it. Main thread only.
#pragma once

#include <windows.h>

#include <string_view>

namespace vurn::shell::win32 {

class WindowContent {
 public:
  virtual ~WindowContent() = default;
  // The client area, in physical pixels, whenever it changes.
  virtual void resize(RECT client) = 0;
  // Runs `script` in the top-level document, without waiting.
  virtual void execute_script(std::string_view script) = 0;
  // The window is being destroyed: no call reaches the host from now on.
  virtual void close() = 0;
};

}  // namespace vurn::shell::win32
