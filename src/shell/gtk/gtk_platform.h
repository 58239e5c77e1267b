// The GTK 3 + WebKitGTK 4.1 backend.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "shell/gtk/gtk_dialogs.h"
#include "shell/gtk/gtk_system.h"
#include "shell/gtk/gtk_top_frame_rules.h"
#include "shell/platform.h"

namespace vurn::shell::gtk {

class GtkPlatform final : public Platform {
 public:
  GtkPlatform();
  ~GtkPlatform() override;

  Result<void> init(const EngineEnvironment& environment) override;
  int run(Host& host) override;
  void quit(int code) override;
  bool post(std::function<void()> task) override;
  bool on_main_thread() const override;
  Result<std::shared_ptr<Window>> create_window(const WindowOptions& options) override;
  std::vector<Monitor> monitors() override;
  Dialogs& dialogs() override { return dialogs_; }
  System& system() override { return system_; }

  // Applies the web view settings every web view of the program gets.
  void configure_webview(WebKitWebView* webview);
  const WebViewSettings& webview_settings() const { return webview_settings_; }
  // The service's host: what page downloads and permissions are judged by.
  const std::string& service_host() const { return service_host_; }
  // The program's local data folder, if it has one.
  const std::optional<std::filesystem::path>& data_folder() const { return data_folder_; }
  // Given to every web view as it is constructed.
  WebKitWebsitePolicies* website_policies() const { return website_policies_; }
  // Where compiled content rules are kept between runs: a folder in the
  // user's data folder, none without one.
  const std::optional<std::filesystem::path>& content_rules_dir() const {
    return content_rules_dir_;
  }
  // The windows' top-frame rules, as compiled; after init.
  TopFrameRules& top_frame_rules() { return *top_frame_rules_; }

 private:
  static gboolean on_tls_errors(WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags,
                                gpointer self);

  Host* host_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitWebsitePolicies* website_policies_ = nullptr;
  WebViewSettings webview_settings_;
  GTlsCertificate* extra_cert_ = nullptr;
  std::string trusted_host_;
  std::string service_host_;
  std::optional<std::filesystem::path> data_folder_;
  std::optional<std::filesystem::path> content_rules_dir_;
  std::optional<TopFrameRules> top_frame_rules_;
  GMainLoop* loop_ = nullptr;
  std::thread::id main_thread_;
  int exit_code_ = 0;
  bool loop_ended_ = false;
  GtkDialogs dialogs_;
  GtkSystem system_;
};

}  // namespace vurn::shell::gtk
