// The web view engine as the host drives it: a thin layer over the engine's
// COM interfaces (webview2/), so that every decision the host takes can be
// exercised against a test double. Main thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/platform.h"

namespace vurn::shell::win32 {

// The engine's switches, each a separate call on its settings or controller.
enum class EngineSwitch {
  status_bar,
  default_context_menus,
  zoom_control,
  pinch_zoom,  // newer runtimes only
  developer_tools,
  scripts,
  web_messages,              // the page-call transport
  browser_accelerator_keys,  // newer runtimes only
  swipe_navigation,          // newer runtimes only
  external_drop,             // on the controller
};

// A navigation of the top-level document as the engine reports it.
struct TopLevelNavigation {
  std::string url;
  bool redirect = false;
};

// A message posted from a document of the web view.
struct WebMessage {
  // The URI of the sending document as the engine reports it.
  std::string source;
  // False for a message from a frame other than the top-level one.
  bool top_level = true;
  std::string text;
};

// What the engine reports to the host.
class EngineEvents {
 public:
  virtual ~EngineEvents() = default;
  // True to let the navigation go on; false cancels it.
  virtual bool on_navigation_starting(const TopLevelNavigation& navigation) = 0;
  // A frame (iframe) navigates; true to let it go on.
  virtual bool on_frame_navigation_starting(std::string_view url) = 0;
  // A new top-level document has started.
  virtual void on_document_started() = 0;
  // The top-level document has finished loading, or failed to.
  virtual void on_page_loaded() = 0;
  // True when the request is handled, so that the engine opens nothing.
  virtual bool on_new_window_requested(std::string_view url) = 0;
  virtual void on_web_message(WebMessage message) = 0;
  // A server certificate the engine does not trust, as PEM; true to
  // accept it for this host.
  virtual bool on_server_certificate_error(std::string_view url, std::string_view pem) = 0;
};

// One web view in a window's client area.
class Engine {
 public:
  virtual ~Engine() = default;
  // False when the installed runtime lacks the switch.
  virtual bool set_switch(EngineSwitch which, bool on) = 0;
  // Adds a script run in every new document before the page's own scripts;
  // `added` is called once the engine has it.
  virtual void add_document_script(std::string script, std::function<void()> added) = 0;
  virtual void navigate(std::string_view url) = 0;
  // Posts `text` to the top-level document now shown.
  virtual void post_to_document(std::string_view text) = 0;
  virtual void execute_script(std::string_view script) = 0;
  virtual void set_bounds(RECT bounds) = 0;
  // Detaches the events and closes the web view.
  virtual void close() = 0;
};

// What the web view environment is created with.
struct EngineOptions {
  std::optional<std::wstring> user_data_folder;
  std::wstring browser_arguments;
  std::wstring language;  // a locale name, "de-CH"
};

// Creates web views; one environment serves them all.
class EngineFactory {
 public:
  virtual ~EngineFactory() = default;
  // The installed runtime's version, or none when there is no runtime.
  virtual std::optional<std::wstring> runtime_version() = 0;
  // Creates the environment on first use and a web view in `parent`, whose
  // events go to `events` until close().
  virtual Result<std::unique_ptr<Engine>> create(HWND parent, const EngineOptions& options,
                                                 EngineEvents& events) = 0;
};

// The factory over the WebView2 SDK, or, in a build without it, one that
// finds no runtime.
std::unique_ptr<EngineFactory> make_engine_factory();

}  // namespace vurn::shell::win32
