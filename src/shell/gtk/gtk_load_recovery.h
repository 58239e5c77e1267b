// Brings the dashboard back when it cannot be shown. A top-level load that
// fails (not a cancelled or refused one) puts the program's error page in
// its place, which loads the failed address again: at once when the network
// comes back, otherwise after growing pauses while the page is shown. A web
// process that ends is restarted once on the page it showed; ending again
// soon after shows the error page with a Reload button instead.
// Main thread only; the window's browser chrome owns it, the web view
// outlives it.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/gtk/gtk_error_page.h"

namespace vurn::shell::gtk {

class LoadRecovery {
 public:
  explicit LoadRecovery(WebKitWebView* webview);
  ~LoadRecovery();
  LoadRecovery(const LoadRecovery&) = delete;
  LoadRecovery& operator=(const LoadRecovery&) = delete;

  // From the moment the error page is asked for until another document
  // commits: the page in the web view is the program's own.
  bool showing_error_page() const { return error_page_; }

  // Pause before the automatic retry after `failures` failed loads in a row.
  static guint retry_delay_seconds(int failures);

 private:
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                            gpointer self);
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self);
  static gboolean on_retry(gpointer self);

  void show(const ErrorPageText& text, bool retry_by_itself);
  void retry();
  void cancel_retry();

  WebKitWebView* webview_;
  GNetworkMonitor* network_;
  std::string failed_url_;
  bool error_page_ = false;
  // The next commit is the error page's.
  bool error_page_loading_ = false;
  bool retry_by_itself_ = false;
  int failures_ = 0;
  guint retry_source_ = 0;
  gint64 last_crash_us_ = 0;
};

}  // namespace vurn::shell::gtk
