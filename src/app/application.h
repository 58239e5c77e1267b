// The running application: the facilities, the windows, the bridge and the
// event loop of the platform backend. Reached everywhere through its handle
// (a shared pointer), which is cheap to copy across threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/builder.h"
#include "app/facility.h"
#include "app/settings.h"
#include "bridge/bridge.h"
#include "runtime/task_runtime.h"
#include "shell/platform.h"

namespace vurn::app {

class Application : public std::enable_shared_from_this<Application>,
                    private shell::Host {
 public:
  Application(Builder builder, CompiledSettings settings,
              std::unique_ptr<shell::Platform> platform);
  ~Application() override;

  // Initialises the facilities and the event loop, runs the loop until the
  // application exits, then the orderly shut-down. Returns the exit code, or
  // the build error when the application cannot be built.
  Result<int> run();

  const CompiledSettings& settings() const { return settings_; }
  shell::System& system() { return platform_->system(); }
  shell::Dialogs& dialogs() { return platform_->dialogs(); }  // main thread
  std::vector<shell::Monitor> monitors() { return platform_->monitors(); }
  runtime::TaskRuntime& tasks() { return runtime::TaskRuntime::shared(); }

  // Queues work for the main thread; false once the loop is gone.
  bool post(std::function<void()> task) { return platform_->post(std::move(task)); }
  bool on_main_thread() const { return platform_->on_main_thread(); }

  Facility* facility(std::string_view name) const;
  template <class T>
  T* facility_as(std::string_view name) const {
    return dynamic_cast<T*>(facility(name));
  }
  // Hands a call without "plugin:" prefix to the command dispatcher.
  bool dispatch_command(bridge::Call& call) { return dispatcher_(call); }
  const bridge::Bridge& bridge() const { return bridge_; }

  // Main thread.
  Result<std::shared_ptr<shell::Window>> create_window(const shell::WindowOptions& options);
  std::shared_ptr<shell::Window> window(std::string_view label) const;
  std::vector<std::shared_ptr<shell::Window>> windows() const;

  // The user's configuration and local data directories for this program.
  Result<std::filesystem::path> config_dir();
  Result<std::filesystem::path> local_data_dir();

  // Ends the event loop with `code`; the orderly shut-down follows. Any thread.
  void exit(int code);
  // As exit(0), then starts the program again with the same arguments.
  void restart();
  // Releases what the application holds on behalf of pages; runs before every
  // end of the process, the installer hand-off included.
  void run_pre_exit_hook();

  // Counts the top-level documents a window has shown; a page's channels
  // live as long as its document. Any thread.
  std::uint64_t document_generation(std::string_view label) const;

 private:
  // shell::Host
  void on_loop_started() override;
  std::vector<std::string> page_scripts() override;
  void on_window_created(shell::Window& window) override;
  void on_window_moved(shell::Window& window, shell::PhysicalPosition position) override;
  void on_window_resized(shell::Window& window, shell::PhysicalSize size) override;
  void on_close_requested(shell::Window& window) override;
  void on_window_destroyed(shell::Window& window) override;
  void on_document_started(shell::Window& window) override;
  void on_page_call(shell::Window* window, shell::PageCall call) override;
  void next_document(std::string_view label);

  void shut_down_directly(int code);
  template <class Fn>
  void each_facility(Fn&& fn) {
    for (auto& f : facilities_) fn(*f);
  }

  CompiledSettings settings_;
  std::unique_ptr<shell::Platform> platform_;
  std::vector<std::unique_ptr<Facility>> facilities_;
  CommandDispatcher dispatcher_;
  SetupStep setup_;
  bridge::Bridge bridge_;

  mutable std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<shell::Window>, std::less<>> windows_;
  std::map<std::string, std::uint64_t, std::less<>> documents_;

  std::atomic<bool> restart_requested_{false};
  std::once_flag pre_exit_once_;
};

}  // namespace vurn::app
