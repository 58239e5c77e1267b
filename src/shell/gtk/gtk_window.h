// A GtkWindow holding one WebKitWebView.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/gtk/gtk_browser_chrome.h"
#include "shell/gtk/gtk_page_call_gate.h"
#include "shell/platform.h"

namespace vurn::shell::gtk {

class GtkPlatform;

class GtkShellWindow final : public Window {
 public:
  GtkShellWindow(GtkPlatform& platform, Host& host, const WindowOptions& options,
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
  // Loads the options's URL; called once the core has registered the window.
  void load();

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self);
  // Puts the compiled rules (none: they failed to compile) in force and loads.
  void rules_ready(WebKitUserContentFilter* filter);
  // Puts a top-level response to the hook; true when it was refused.
  gboolean decide_response(WebKitResponsePolicyDecision* decision);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_map(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_quiet(gpointer self);

  int scale() const;
  GdkWindowState gdk_state() const;
  Result<void> alive() const;
  // Geometry set before the window first appears is applied by the window
  // manager as it maps the window; the events that follow are not the user's.
  void expect_initial_geometry();
  void geometry_changed();
  // Takes the restore's geometry as the last reported one.
  void end_restore();
  // Reports a new position and size to the host.
  void take_geometry();
  void stop_reporting();

  GtkPlatform& platform_;
  Host& host_;
  std::string label_;
  std::string url_;
  NavigationHook navigation_hook_;
  std::string top_frame_rules_;
  std::string last_redirect_;      // latest redirect hop since the last top-level start
  bool refused_response_ = false;  // the current top-level load's, by the hook
  GtkWindow* window_ = nullptr;
  WebKitWebView* webview_ = nullptr;  // a reference of its own; page calls arrive on it
  // The web view's scripts.
  WebKitUserContentManager* content_ = nullptr;
  gulong page_calls_ = 0;
  // Page calls pass through the gate: none while the window shows its own page.
  PageCallGate page_call_gate_;
  std::unique_ptr<BrowserChrome> chrome_;  // until the window is destroyed
  // What the window manager is doing with the window, as far as reports of
  // its geometry go.
  enum class Phase {
    normal,
    // From the first geometry setter before mapping until the window manager
    // has gone quiet after mapping: the geometry is the restore's, not
    // reported.
    restoring,
  };

  // Last geometry reported to the host (or the restore's).
  PhysicalPosition last_position_{};
  PhysicalSize last_size_{};
  // What the restore asked for, while restoring.
  std::optional<PhysicalPosition> restored_position_;
  std::optional<PhysicalSize> restored_size_;
  bool restored_state_ = false;  // maximized or full screen
  bool mapped_ = false;
  Phase phase_ = Phase::normal;
  guint quiet_source_ = 0;
  int quiet_rounds_ = 0;
  bool destroyed_ = false;
  // Expires with this object: callbacks that may come after it check it.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>();
};

}  // namespace vurn::shell::gtk
