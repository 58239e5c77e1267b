// The running application: the facilities, the command table, the windows,
// the bridge and the event loop of the platform backend. It hands each
// component the narrow interface that component needs; nothing looks it up.
// Held by a shared pointer: every pending page call holds it too.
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

#include "app/settings.h"
#include "bridge/bridge.h"
#include "bridge/command_table.h"
#include "bridge/facility.h"
#include "bridge/page_host.h"
#include "commands/process_control.h"
#include "shell/platform.h"

namespace vurn::app {

class Application : public std::enable_shared_from_this<Application>,
                    public bridge::PageHost,
                    public commands::ProcessControl,
                    private shell::Host {
 public:
  // Runs once on the main thread when the event loop starts.
  using SetupStep = std::function<Result<void>(Application& app)>;

  Application(CompiledSettings settings, std::unique_ptr<shell::Platform> platform);
  ~Application() override;

  // Before run(), in order: facilities initialise, take their window hooks
  // and add their commands in the order they were added.
  void add_facility(std::unique_ptr<bridge::Facility> facility);
  bridge::CommandTable& commands() { return commands_; }
  // The facilities' names, in the order they were added.
  std::vector<std::string_view> facility_names() const;
  // Keeps what several components share until after the facilities are gone.
  void keep(std::shared_ptr<void> shared) { kept_.push_back(std::move(shared)); }
  void set_setup(SetupStep setup) { setup_ = std::move(setup); }

  // Initialises the facilities and the event loop, runs the loop until the
  // application exits, then the orderly shut-down. Returns the exit code, or
  // the build error when the application cannot be built.
  Result<int> run();

  const CompiledSettings& settings() const { return settings_; }
  shell::System& system() { return platform_->system(); }
  shell::Dialogs& dialogs() { return platform_->dialogs(); }  // main thread
  std::vector<shell::Monitor> monitors() { return platform_->monitors(); }

  // bridge::PageHost
  bool post(std::function<void()> task) override { return platform_->post(std::move(task)); }
  bool on_main_thread() const override { return platform_->on_main_thread(); }
  std::shared_ptr<shell::Window> window(std::string_view label) const override;
  std::uint64_t document_generation(std::string_view label) const override;
  std::string channel_script(std::uint64_t channel, std::uint64_t index,
                             const nlohmann::json& message) const override {
    return bridge_.channel_script(channel, index, message);
  }

  // Main thread.
  Result<std::shared_ptr<shell::Window>> create_window(const shell::WindowOptions& options);
  // Main thread: CALLBACK runs once, when the window LABEL has next finished
  // loading a page (or failed to); dropped uncalled if it never does.
  void when_page_loaded(std::string_view label, std::function<void()> callback);
  std::vector<std::shared_ptr<shell::Window>> windows() const;

  // The user's configuration and local data directories for this program.
  Result<std::filesystem::path> config_dir();
  Result<std::filesystem::path> local_data_dir();

  // commands::ProcessControl
  void exit(int code) override;
  void restart() override;

  // Releases what the application holds on behalf of pages; runs before every
  // end of the process, the installer hand-off included.
  void run_pre_exit_hook();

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
  void on_page_loaded(shell::Window& window) override;
  void on_page_call(shell::Window* window, shell::PageCall call) override;
  void next_document(std::string_view label);

  // Ends the program and, when asked to, starts it again.
  void finish(int& code);
  void shut_down_directly(int code);
  template <class Fn>
  void each_facility(Fn&& fn) {
    for (auto& f : facilities_) fn(*f);
  }

  CompiledSettings settings_;
  std::unique_ptr<shell::Platform> platform_;
  bridge::CommandTable commands_;
  std::vector<std::shared_ptr<void>> kept_;
  std::vector<std::unique_ptr<bridge::Facility>> facilities_;
  SetupStep setup_ = [](Application&) -> Result<void> { return {}; };
  bridge::Bridge bridge_;

  mutable std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<shell::Window>, std::less<>> windows_;
  std::map<std::string, std::uint64_t, std::less<>> documents_;
  std::multimap<std::string, std::function<void()>, std::less<>> page_load_waiters_;

  std::atomic<bool> restart_requested_{false};
  std::once_flag pre_exit_once_;
};

}  // namespace vurn::app
