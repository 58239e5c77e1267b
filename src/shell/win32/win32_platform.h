// The Windows backend assembled: the main thread's message loop, dialogs,
// monitors and the operating system. The web view host is not part of this
// build, so creating a window reports the runtime as unavailable.
#pragma once

#include <memory>

#include "shell/platform.h"
#include "shell/win32/win32_dialogs.h"
#include "shell/win32/win32_main_loop.h"
#include "shell/win32/win32_system.h"

namespace vurn::shell::win32 {

class Win32Platform final : public Platform {
 public:
  Win32Platform();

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
  Host* host_ = nullptr;
};

}  // namespace vurn::shell::win32
