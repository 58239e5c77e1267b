/*
 * Joins the main loop, the dialogs and the web view engine into the platform the shell runs on.
 * init() comes first, on the thread that will call run(), because the loop records that thread as
 * the main one. run() stores the host that create_window() dereferences, so windows can be created
 * only after run() has been entered, for instance from on_loop_started().
 */
#include "shell/win32/win32_platform.h"

#include <ole2.h>

#include "shell/win32/win32_dpi.h"
#include "shell/win32/win32_error.h"
#include "shell/win32/win32_missing_runtime.h"
#include "shell/win32/win32_monitors.h"
#include "shell/win32/win32_text.h"
#include "shell/win32/win32_ui_language.h"
#include "shell/win32/win32_webview_host.h"
#include "shell/win32/win32_window.h"
#include "shell/webview_environment.h"

namespace vurn::shell {

std::unique_ptr<Platform> make_platform() { return std::make_unique<win32::Win32Platform>(); }

namespace win32 {

Win32Platform::Win32Platform() : Win32Platform(make_engine_factory()) {}

// The dialogs get a way to post to the loop instead of the loop itself. The lambda captures
// `this`, so it must not be called after the platform is gone.
Win32Platform::Win32Platform(std::unique_ptr<EngineFactory> engines)
    : dialogs_([this](std::function<void()> task) { return loop_.post(std::move(task)); }),
      engines_(std::move(engines)) {}

Win32Platform::~Win32Platform() {
  if (ole_initialized_) OleUninitialize();
}

Result<void> Win32Platform::init(const EngineEnvironment& environment) {
  // Monitor areas and window sizes in physical pixels, whatever the scale
  // of each monitor.
  become_per_monitor_dpi_aware();
  // The web view, drag and drop and the system's dialogs need a
  // single-threaded apartment on the main thread.
  HRESULT ole = OleInitialize(nullptr);
  // S_FALSE, for a thread already initialized, is not a failure and needs its own OleUninitialize
  // too, so the flag is set for it as well.
  if (FAILED(ole)) return fail(hresult_text(ole));
  ole_initialized_ = true;
  environment_ = environment;
  if (environment.user_data_folder)
    engine_options_.user_data_folder = environment.user_data_folder->native();
  engine_options_.browser_arguments = widen(shell::webview_browser_arguments(environment.webview));
  engine_options_.language = user_ui_locale_name();
  return loop_.init();
}

int Win32Platform::run(Host& host) {
  host_ = &host;
  // Queued before the loop starts, so the host is called from inside the running loop. post()
  // refuses tasks until init() has created the loop's window.
  loop_.post([this] { host_->on_loop_started(); });
  return loop_.run();
}

void Win32Platform::quit(int code) { loop_.quit(code); }

bool Win32Platform::post(std::function<void()> task) { return loop_.post(std::move(task)); }

bool Win32Platform::on_main_thread() const { return loop_.on_main_thread(); }

Result<std::shared_ptr<Window>> Win32Platform::create_window(const WindowOptions& options) {
  // Asked through the runtime's own loader, as every start does.
  if (!engines_->runtime_version()) {
    show_missing_runtime_dialog();
    return fail("the WebView2 runtime is not available");
  }
  auto window = Win32Window::create(*host_, options, environment_.default_icon_rgba,
                                    environment_.default_icon_size);
  if (!window) return fail(window.error());
  WebViewConfig config;
  config.url = options.url;
  config.navigation_hook = options.navigation_hook;
  config.settings = environment_.webview;
  config.page_scripts = host_->page_scripts();
  config.extra_trusted_cert_pem = environment_.extra_trusted_cert_pem;
  config.trusted_host = environment_.trusted_host;
  auto content = std::make_unique<WebViewHost>(*host_, **window, std::move(config));
  // The engine is built on the native handle, so the window has to exist by now; each failure up
  // to here returns before the window gets any content.
  auto engine = engines_->create((*window)->native_handle(), engine_options_, *content);
  if (!engine) return fail(engine.error());
  // Moving `content` below empties the pointer but leaves the object where it is, so this address
  // stays usable for start(), which runs once the content is attached.
  auto* host = content.get();
  (*window)->set_content(std::move(content));
  host->start(std::move(*engine));
  return std::shared_ptr<Window>(*window);
}

std::vector<Monitor> Win32Platform::monitors() { return list_monitors(); }

}  // namespace win32
}  // namespace vurn::shell
