// The web view of one window and every decision taken about it: the engine's
// switches, the scripts added to each top-level document before the first
// navigation, which navigations reach the navigation hook, new windows, page
// calls and where their answers go, and the test builds' extra certificate.
// Drives the engine through the Engine layer only. Main thread only; owned
// by its window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/platform.h"
#include "shell/win32/win32_webview_engine.h"
#include "shell/win32/win32_window_content.h"

namespace vurn::shell::win32 {

struct WebViewConfig {
  std::string url;
  NavigationHook navigation_hook;  // empty: everything is allowed
  WebViewSettings settings;
  std::vector<std::string> page_scripts;  // in order
  // Trusted in addition for `trusted_host` and its subdomains; empty in
  // product builds.
  std::string extra_trusted_cert_pem;
  std::string trusted_host;
};

class WebViewHost final : public WindowContent, public EngineEvents {
 public:
  WebViewHost(Host& host, Window& window, WebViewConfig config);
  ~WebViewHost() override;

  // Takes the engine created for this host's events: applies the switches,
  // adds the relay and the page scripts and, once the engine has them all,
  // loads the URL.
  void start(std::unique_ptr<Engine> engine);

  // WindowContent
  void resize(RECT client) override;
  void execute_script(std::string_view script) override;
  void close() override;

  // EngineEvents
  bool on_navigation_starting(const TopLevelNavigation& navigation) override;
  bool on_frame_navigation_starting(std::string_view url) override;
  void on_document_started() override;
  void on_page_loaded() override;
  bool on_new_window_requested(std::string_view url) override;
  void on_web_message(WebMessage message) override;
  bool on_server_certificate_error(std::string_view url, std::string_view pem) override;

  // Where answers go: the engine while the document that made a call is
  // still the one shown.
  struct AnswerRoute {
    Engine* engine = nullptr;
    std::uint64_t document = 0;
  };

 private:
  Host& host_;
  Window& window_;
  WebViewConfig config_;
  std::unique_ptr<Engine> engine_;
  std::shared_ptr<AnswerRoute> route_ = std::make_shared<AnswerRoute>();
  std::optional<RECT> bounds_;
  std::size_t scripts_pending_ = 0;
  bool closed_ = false;
};

// The switches the engine is given for `settings`, in the order applied.
std::vector<std::pair<EngineSwitch, bool>> engine_switches(const WebViewSettings& settings);

// `script` made to run in the top-level document only.
std::string top_level_only(std::string_view script);

// The serialised origin of a document URI ("https://host:8443"); "null"
// for a URI without one (about:blank, data:).
std::string origin_of(std::string_view uri);

}  // namespace vurn::shell::win32
