// The Windows backend assembled: the main thread's message loop in a
// single-threaded COM apartment, windows holding the WebView2 web view,
// dialogs, monitors and the operating system.
#pragma once

#include <memory>

#include "shell/platform.h"
#include "shell/win32/win32_dialogs.h"
#include "shell/win32/win32_main_loop.h"
#include "shell/win32/win32_system.h"
#include "shell/win32/win32_webview_engine.h"

namespace vurn::shell::win32 {

class Win32Platform final : public Platform {
 public:
  Win32Platform();
  // For tests: web views from `engines`.
  explicit Win32Platform(std::unique_ptr<EngineFactory> engines);
  ~Win32Platform() override;

  Result<void> init(const EngineEnvironment& environment) override;
  int run(Host& host) override;
  void quit(int code) override;
  bool post(std::function<void()> task) override;
  bool on_main_thread() const override;

  Result<std::shared_ptr<Window>> create_window(const WindowOptions& options) override;
  std::vector<Monitor> monitors() override;

  Dialogs& dialogs() override { return dialogs_; }
  System& system() override { return system_; }

 private:
  MainLoop loop_;
  Win32Dialogs dialogs_;
  Win32System system_;
  std::unique_ptr<EngineFactory> engines_;
  EngineEnvironment environment_;
  EngineOptions engine_options_;
  bool ole_initialized_ = false;
  Host* host_ = nullptr;
};

}  // namespace vurn::shell::win32
