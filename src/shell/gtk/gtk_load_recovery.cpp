#include "shell/gtk/gtk_load_recovery.h"

#include <algorithm>

namespace vurn::shell::gtk {
namespace {

// A web process that ends again this soon after the last restart is not
// restarted again.
constexpr gint64 crash_window_us = 30 * G_USEC_PER_SEC;
constexpr guint first_retry_seconds = 2;
constexpr guint longest_retry_seconds = 60;

// Failures that are no failure of the page: another load took its place,
// the navigation policy or a content rule refused it, it became a download.
bool is_deliberate(const GError* error) {
  return error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
         error->domain == WEBKIT_DOWNLOAD_ERROR ||
         g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
         g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT)
    return "The page's process used more memory than allowed and was ended.";
  return "The page's process crashed or was ended.";
}

}  // namespace

LoadRecovery::LoadRecovery(WebKitWebView* webview)
    : webview_(webview), network_(g_network_monitor_get_default()) {
  // Before the engine's own handler, which shows its bare error text. Refused
  // loads are left to the window's handler.
  g_signal_connect(webview_, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(webview_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(webview_, "web-process-terminated", G_CALLBACK(on_terminated), this);
  g_signal_connect(network_, "network-changed", G_CALLBACK(on_network_changed), this);
}

LoadRecovery::~LoadRecovery() {
  cancel_retry();
  g_signal_handlers_disconnect_by_data(network_, this);
  g_signal_handlers_disconnect_by_data(webview_, this);
}

guint LoadRecovery::retry_delay_seconds(int failures) {
  guint delay = first_retry_seconds;
  for (int i = 1; i < failures && delay < longest_retry_seconds; ++i) delay *= 2;
  return std::min(delay, longest_retry_seconds);
}

gboolean LoadRecovery::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                      gpointer data) {
  auto* self = static_cast<LoadRecovery*>(data);
  if (!uri || is_deliberate(error)) return FALSE;
  std::string url = uri;
  if (url != self->failed_url_) self->failures_ = 0;
  self->failed_url_ = url;
  ++self->failures_;
  self->show(load_failure_text(url, error), true);
  return TRUE;  // the engine's own error text is not shown
}

void LoadRecovery::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<LoadRecovery*>(data);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  if (self->error_page_loading_) {
    self->error_page_loading_ = false;
    return;
  }
  // Another document: the failure is over.
  self->error_page_ = false;
  self->failures_ = 0;
  self->retry_by_itself_ = false;
  self->cancel_retry();
}

void LoadRecovery::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                 gpointer data) {
  auto* self = static_cast<LoadRecovery*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // the program's own doing
  const gchar* current = webkit_web_view_get_uri(self->webview_);
  std::string url = self->error_page_ ? self->failed_url_ : std::string(current ? current : "");
  gint64 now = g_get_monotonic_time();
  bool again = self->last_crash_us_ && now - self->last_crash_us_ < crash_window_us;
  self->last_crash_us_ = now;
  if (url.empty()) return;
  if (again) {
    self->failed_url_ = url;
    self->show(crash_text(url, termination_text(reason)), false);
    return;
  }
  // Once, on the page it showed: a new web process starts for it.
  webkit_web_view_load_uri(self->webview_, url.c_str());
}

void LoadRecovery::on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
  auto* self = static_cast<LoadRecovery*>(data);
  if (available && self->error_page_ && self->retry_by_itself_) self->retry();
}

gboolean LoadRecovery::on_retry(gpointer data) {
  auto* self = static_cast<LoadRecovery*>(data);
  self->retry_source_ = 0;
  self->retry();
  return G_SOURCE_REMOVE;
}

void LoadRecovery::show(const ErrorPageText& text, bool retry_by_itself) {
  cancel_retry();
  error_page_ = true;
  error_page_loading_ = true;
  retry_by_itself_ = retry_by_itself;
  std::string html = error_page_html(text);
  // No base address: the page's origin is opaque, never the service's, and
  // reloading it loads the failed address.
  webkit_web_view_load_alternate_html(webview_, html.c_str(), failed_url_.c_str(), nullptr);
  if (retry_by_itself)
    retry_source_ = g_timeout_add_seconds(retry_delay_seconds(failures_), on_retry, this);
}

void LoadRecovery::retry() {
  cancel_retry();
  // Only ever the address that failed; it passes the navigation policy
  // like any other load.
  if (!failed_url_.empty()) webkit_web_view_load_uri(webview_, failed_url_.c_str());
}

void LoadRecovery::cancel_retry() {
  if (retry_source_) g_source_remove(retry_source_);
  retry_source_ = 0;
}

}  // namespace vurn::shell::gtk
