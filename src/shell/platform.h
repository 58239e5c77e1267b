// The platform backend: event loop, windows with web views, monitors,
// dialogs and the operating system. One implementation per platform
// (shell/gtk, shell/win32); the core sees only this interface.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <memory>
#include <string>
#include <vector>

#include "shell/dialogs.h"
#include "shell/geometry.h"
#include "shell/page_call.h"
#include "shell/system.h"
#include "shell/webview_settings.h"
#include "shell/window.h"
#include "shell/window_options.h"
#include "support/result.h"

namespace vurn::shell {

// What the backend reports to the core. Every method is called on the main
// thread, from inside the event loop.
class Host {
 public:
  virtual ~Host() = default;

  virtual void on_loop_started() = 0;
  // Scripts added to every top-level document when it is created, in order.
  virtual std::vector<std::string> page_scripts() = 0;
  virtual void on_window_created(Window& window) = 0;
  virtual void on_window_moved(Window& window, PhysicalPosition position) = 0;
  virtual void on_window_resized(Window& window, PhysicalSize size) = 0;
  virtual void on_close_requested(Window& window) = 0;
  virtual void on_window_destroyed(Window& window) = 0;
  // A new top-level document has started in the window's web view.
  virtual void on_document_started(Window& window) = 0;
  // The window's top-level document has finished loading, or failed to.
  virtual void on_page_loaded(Window& window) = 0;
  // `window` is null when the call comes from a web view the shell no longer knows.
  virtual void on_page_call(Window* window, PageCall call) = 0;
};

// How the web view engine is set up for every web view of the program.
struct EngineEnvironment {
  // The web view's profile (cookies, storage, cache); none: engine default.
  std::optional<std::filesystem::path> user_data_folder;
  WebViewSettings webview;
  // A PEM certificate trusted in addition for `trusted_host` and its
  // subdomains (test and demo builds); empty in product builds.
  std::string extra_trusted_cert_pem;
  std::string trusted_host;
  // Given to every window created without an icon of its own.
  std::span<const unsigned char> default_icon_rgba;
  int default_icon_size = 0;
  // The name desktops know the program by: its windows' class and the name
  // of its desktop entry and icon (the application identifier); empty: the
  // toolkit's default. `application_name` is the name shown to the user.
  std::string program_class;
  std::string application_name;
  // The top-frame rules windows will be given (WindowOptions), when known
  // before the first window: the engine may prepare them meanwhile.
  std::string top_frame_rules;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Creates the event loop on the calling thread (which becomes the main
  // thread) and whatever the web view engine needs before a window exists.
  virtual Result<void> init(const EngineEnvironment& environment) = 0;
  // Runs the loop until quit() or until the last window is gone; returns
  // the exit code.
  virtual int run(Host& host) = 0;
  // Stops the loop with `code`. Main thread only.
  virtual void quit(int code) = 0;
  // Queues `task` to run on the main thread. Any thread. False when the loop
  // can no longer take it.
  virtual bool post(std::function<void()> task) = 0;
  virtual bool on_main_thread() const = 0;

  virtual Result<std::shared_ptr<Window>> create_window(const WindowOptions& options) = 0;
  virtual std::vector<Monitor> monitors() = 0;

  virtual Dialogs& dialogs() = 0;
  virtual System& system() = 0;
};

// Defined by the backend linked into the program.
std::unique_ptr<Platform> make_platform();

}  // namespace vurn::shell
