// A GtkWindow holding one WebKitWebView.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "shell/platform.h"

namespace vurn::shell::gtk {

class GtkPlatform;

class GtkShellWindow final : public Window {
 public:
  GtkShellWindow(GtkPlatform& platform, Host& host, const WindowSpec& spec,
                 WebKitWebContext* context);
  ~GtkShellWindow() override;

  const std::string& label() const override { return label_; }
  Result<PhysicalSize> inner_size() override;
  Result<PhysicalPosition> outer_position() override;
  Result<double> scale_factor() override;
  Result<bool> is_maximized() override;
  Result<bool> is_minimized() override;
  Result<bool> is_visible() override;
  Result<bool> is_decorated() override;
  Result<bool> is_fullscreen() override;
  Result<void> set_outer_position(PhysicalPosition position) override;
  Result<void> set_inner_size(PhysicalSize size) override;
  Result<void> set_decorated(bool decorated) override;
  Result<void> set_fullscreen(bool fullscreen) override;
  Result<void> maximize() override;
  Result<void> show() override;
  Result<void> focus() override;
  void execute_script(std::string_view script) override;

  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* webview() const { return webview_; }
  // Loads the spec's URL; called once the core has registered the window.
  void load();

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*,
                                   WebKitPolicyDecisionType, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self);
  static void on_rules_compiled(GObject* store, GAsyncResult* result, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  int scale() const;

  GtkPlatform& platform_;
  Host& host_;
  std::string label_;
  std::string url_;
  NavigationHook navigation_hook_;
  std::string top_frame_rules_;
  // While the engine enforces the top-frame rules, navigation actions pass
  // and blocked top-level loads reach the hook; without them every
  // navigation action goes to the hook.
  bool rules_active_ = false;
  std::string last_redirect_;  // latest redirect hop since the last top-level start
  GtkWindow* window_ = nullptr;
  WebKitWebView* webview_ = nullptr;
  GdkWindowState state_ = static_cast<GdkWindowState>(0);
  PhysicalPosition last_position_{};
  PhysicalSize last_size_{};
  bool destroyed_ = false;
};

}  // namespace vurn::shell::gtk
