#include "shell/win32/win32_platform.h"

#include "shell/win32/win32_missing_runtime.h"
#include "shell/win32/win32_monitors.h"

namespace vurn::shell {

std::unique_ptr<Platform> make_platform() { return std::make_unique<win32::Win32Platform>(); }

namespace win32 {

Win32Platform::Win32Platform()
    : dialogs_([this](std::function<void()> task) { return loop_.post(std::move(task)); }) {}

Result<void> Win32Platform::init(const EngineEnvironment&) {
  // Monitor areas in physical pixels, whatever the scale of each monitor.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  return loop_.init();
}

int Win32Platform::run(Host& host) {
  host_ = &host;
  loop_.post([this] { host_->on_loop_started(); });
  return loop_.run();
}

void Win32Platform::quit(int code) { loop_.quit(code); }

bool Win32Platform::post(std::function<void()> task) { return loop_.post(std::move(task)); }

bool Win32Platform::on_main_thread() const { return loop_.on_main_thread(); }

Result<std::shared_ptr<Window>> Win32Platform::create_window(const WindowOptions&) {
  show_missing_runtime_dialog();
  return fail("the WebView2 runtime is not available");
}

std::vector<Monitor> Win32Platform::monitors() { return list_monitors(); }

}  // namespace win32
}  // namespace vurn::shell
