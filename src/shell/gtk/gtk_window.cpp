#include "shell/gtk/gtk_window.h"

#include <algorithm>
#include <cmath>

#include "shell/gtk/gtk_ipc.h"
#include "shell/gtk/gtk_platform.h"

namespace vurn::shell::gtk {
namespace {

// How long the window manager must stay quiet after mapping a window, or
// after changing its state, before it counts as done.
constexpr guint quiet_ms = 250;

int to_logical(std::int64_t physical, int scale) {
  return static_cast<int>(std::lround(static_cast<double>(physical) / scale));
}

}  // namespace

GtkShellWindow::GtkShellWindow(GtkPlatform& platform, Host& host, const WindowOptions& options,
                               WebKitWebContext* context)
    : platform_(platform),
      host_(host),
      label_(options.label),
      url_(options.url),
      navigation_hook_(options.navigation_hook),
      top_frame_rules_(options.top_frame_rules),
      page_call_gate_(host, [this] { return chrome_ && chrome_->showing_own_page(); }) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, options.title.c_str());
  gtk_window_set_default_size(window_, static_cast<int>(options.inner_size.width),
                              static_cast<int>(options.inner_size.height));
  GdkGeometry hints{};
  hints.min_width = static_cast<int>(options.min_inner_size.width);
  hints.min_height = static_cast<int>(options.min_inner_size.height);
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  for (const auto& source : host_.page_scripts()) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  webview_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                          "user-content-manager", content, "website-policies",
                                          platform_.website_policies(), nullptr));
  content_ = content;  // the web view holds it as long as this window does
  // Held past the window's destruction, for the page calls' disconnection.
  g_object_ref(webview_);
  page_calls_ = connect_page_calls(webview_, page_call_gate_, *this);
  platform_.configure_webview(webview_);
  // Before the browser chrome's error page: a load the navigation policy
  // refuses when it fails keeps the page it left, with no error page.
  g_signal_connect(webview_, "load-failed", G_CALLBACK(on_load_failed), this);
  chrome_ = std::make_unique<BrowserChrome>(platform_, window_, webview_, *this);
  gtk_container_add(GTK_CONTAINER(window_), chrome_->content());

  g_signal_connect(webview_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(webview_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(webview_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(on_map), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  gtk_widget_show(GTK_WIDGET(webview_));
}

GtkShellWindow::~GtkShellWindow() {
  chrome_.reset();
  stop_reporting();
  disconnect_page_calls(webview_, page_calls_);
  g_clear_object(&content_);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_));
    g_object_unref(window_);
  }
  g_clear_object(&webview_);
}

void GtkShellWindow::load() {
  if (top_frame_rules_.empty() || !navigation_hook_) {
    webkit_web_view_load_uri(webview_, url_.c_str());
    return;
  }
  // Nothing loads before the rules are in force.
  platform_.top_frame_rules().when_ready(
      top_frame_rules_,
      [this, alive = std::weak_ptr<void>(lifetime_)](WebKitUserContentFilter* filter) {
        if (!alive.expired()) rules_ready(filter);
      });
}

void GtkShellWindow::rules_ready(WebKitUserContentFilter* filter) {
  if (destroyed_) return;
  // Without them refused top-level loads are still stopped, at their
  // response.
  if (filter)
    webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(webview_),
                                           filter);
  webkit_web_view_load_uri(webview_, url_.c_str());
}

int GtkShellWindow::scale() const {
  return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
}

GdkWindowState GtkShellWindow::gdk_state() const {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  return gdk ? gdk_window_get_state(gdk) : static_cast<GdkWindowState>(0);
}

Result<void> GtkShellWindow::alive() const {
  if (destroyed_) return fail("window is gone");
  return {};
}

Result<PhysicalSize> GtkShellWindow::inner_size() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  return PhysicalSize{static_cast<std::uint32_t>(std::max(0, w) * scale()),
                      static_cast<std::uint32_t>(std::max(0, h) * scale())};
}

Result<PhysicalPosition> GtkShellWindow::outer_position() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  int x = 0, y = 0;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  if (mapped_ && gdk) {
    // The frame's corner, where the window manager has put it.
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    x = frame.x;
    y = frame.y;
  } else {
    // Not on screen yet: where it has been asked to go.
    gtk_window_get_position(window_, &x, &y);
  }
  return PhysicalPosition{x * scale(), y * scale()};
}

Result<double> GtkShellWindow::scale_factor() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  return static_cast<double>(scale());
}

Result<bool> GtkShellWindow::is_maximized() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  return (gdk_state() & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}

Result<bool> GtkShellWindow::is_minimized() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  return (gdk_state() & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

Result<bool> GtkShellWindow::is_visible() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  return static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window_)));
}

Result<bool> GtkShellWindow::is_decorated() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  return static_cast<bool>(gtk_window_get_decorated(window_));
}

Result<bool> GtkShellWindow::is_fullscreen() {
  if (auto ok = alive(); !ok) return fail(ok.error());
  return (gdk_state() & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

Result<void> GtkShellWindow::set_outer_position(PhysicalPosition p) {
  if (auto ok = alive(); !ok) return ok;
  expect_initial_geometry();
  if (phase_ == Phase::restoring) restored_position_ = p;
  // Before mapping this becomes the position the window manager is asked
  // to honour; the frame's corner goes there (north-west gravity).
  gtk_window_move(window_, to_logical(p.x, scale()), to_logical(p.y, scale()));
  return {};
}

Result<void> GtkShellWindow::set_inner_size(PhysicalSize s) {
  if (auto ok = alive(); !ok) return ok;
  expect_initial_geometry();
  int width = std::max(1, to_logical(s.width, scale()));
  int height = std::max(1, to_logical(s.height, scale()));
  if (phase_ == Phase::restoring)
    restored_size_ = PhysicalSize{static_cast<std::uint32_t>(width * scale()),
                                  static_cast<std::uint32_t>(height * scale())};
  gtk_window_resize(window_, width, height);
  return {};
}

Result<void> GtkShellWindow::set_decorated(bool decorated) {
  if (auto ok = alive(); !ok) return ok;
  expect_initial_geometry();
  gtk_window_set_decorated(window_, decorated);
  return {};
}

Result<void> GtkShellWindow::set_fullscreen(bool fullscreen) {
  if (auto ok = alive(); !ok) return ok;
  expect_initial_geometry();
  if (phase_ == Phase::restoring && fullscreen) restored_state_ = true;
  if (fullscreen)
    gtk_window_fullscreen(window_);
  else
    gtk_window_unfullscreen(window_);
  return {};
}

Result<void> GtkShellWindow::maximize() {
  if (auto ok = alive(); !ok) return ok;
  expect_initial_geometry();
  if (phase_ == Phase::restoring) restored_state_ = true;
  // Before mapping the window manager maps it maximized and keeps the size
  // and position set before as the normal ones to return to.
  gtk_window_maximize(window_);
  return {};
}

Result<void> GtkShellWindow::show() {
  if (auto ok = alive(); !ok) return ok;
  gtk_widget_show(GTK_WIDGET(window_));
  return {};
}

Result<void> GtkShellWindow::focus() {
  if (auto ok = alive(); !ok) return ok;
  gtk_window_present(window_);
  return {};
}

void GtkShellWindow::execute_script(std::string_view script) {
  if (destroyed_) return;
  std::string source(script);
  webkit_web_view_evaluate_javascript(webview_, source.c_str(), static_cast<gssize>(source.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

namespace {

// A navigation that the engine completes without a request, so content
// rules never see it and no response is decided on: about:blank and the
// like.
bool loads_without_request(const char* uri) { return uri && g_str_has_prefix(uri, "about:"); }

// A frame with a srcdoc attribute loads its content as about:srcdoc.
bool is_srcdoc(const char* uri) { return uri && g_str_has_prefix(uri, "about:srcdoc"); }

}  // namespace

gboolean GtkShellWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // No second window, nothing handed on.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (!self->navigation_hook_) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
    return self->decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  // A navigation action does not say whether it is for the top frame or a
  // frame inside the page (WebKitGTK reports both the same way), so it is
  // never put to the hook: frames load freely. Top-level loads reach the
  // hook when the engine's rules stop them (on_load_failed) or when their
  // response arrives (decide_response).
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (loads_without_request(uri) && !is_srcdoc(uri)) {
    // Neither the rules nor a response ever see these, and the top frame
    // must not go there: refused in every frame. A URL without a host is
    // one the hook refuses and hands nowhere, so the top frame gets its
    // decision; a frame keeps its initial empty document. about:srcdoc
    // must pass for frames; the top frame is taken back from it as it
    // commits (on_load_changed).
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (webkit_navigation_action_is_redirect(action) && uri) self->last_redirect_ = uri;
  return FALSE;
}

gboolean GtkShellWindow::decide_response(WebKitResponsePolicyDecision* decision) {
  // The one report that names the top frame for certain; the rules should
  // have stopped a refused load before it got here, and without them this
  // is where it stops (its request has been sent by then).
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return FALSE;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  const char* uri = webkit_uri_response_get_uri(response);
  if (navigation_hook_(uri ? uri : "") == Navigation::allow) return FALSE;
  refused_response_ = true;
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

GtkWidget* GtkShellWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;  // new-window requests are refused
}

void GtkShellWindow::on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    self->last_redirect_.clear();
    self->refused_response_ = false;
  }
  if (event == WEBKIT_LOAD_FINISHED) self->host_.on_page_loaded(*self);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  self->host_.on_document_started(*self);
  // A top-level document that came without a request (about:srcdoc, which
  // cannot be refused beforehand) is put to the hook now; refused, the
  // window goes back to the page it left.
  const char* uri = webkit_web_view_get_uri(webview);
  if (!self->navigation_hook_ || !loads_without_request(uri) ||
      self->navigation_hook_(uri) == Navigation::allow)
    return;
  if (webkit_web_view_can_go_back(webview))
    webkit_web_view_go_back(webview);
  else
    webkit_web_view_load_uri(webview, self->url_.c_str());
}

gboolean GtkShellWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*,
                                        gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  if (!self->navigation_hook_) return FALSE;
  // Stopped by the rules, or, without them, failed before its response
  // arrived: a top-level load that never reached decide_response.
  if (self->refused_response_) {
    // decide_response has asked the hook for this load already.
    self->refused_response_ = false;
    return TRUE;
  }
  // A blocked redirect reports the load's first URL; the hop it was blocked
  // at is the one that leaves the service host.
  std::string target =
      self->last_redirect_.empty() ? std::string(uri ? uri : "") : self->last_redirect_;
  self->last_redirect_.clear();
  if (self->navigation_hook_(target) == Navigation::refuse) return TRUE;  // stay, no error page
  return FALSE;
}

void GtkShellWindow::expect_initial_geometry() {
  if (!mapped_) phase_ = Phase::restoring;
}

gboolean GtkShellWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  static_cast<GtkShellWindow*>(data)->geometry_changed();
  return FALSE;
}

gboolean GtkShellWindow::on_window_state(GtkWidget*, GdkEventWindowState*, gpointer data) {
  static_cast<GtkShellWindow*>(data)->geometry_changed();
  return FALSE;
}

gboolean GtkShellWindow::on_map(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  self->mapped_ = true;
  self->geometry_changed();
  return FALSE;
}

void GtkShellWindow::geometry_changed() {
  // One report per burst, once the window manager has gone quiet: it may
  // reach a new geometry in several steps and announce a new state in a
  // later batch of events than the configure that goes with it, so the
  // state is only read when it is done.
  if (!mapped_) return;
  if (quiet_source_) g_source_remove(quiet_source_);
  quiet_rounds_ = 0;
  quiet_source_ = g_timeout_add(quiet_ms, on_quiet, this);
}

gboolean GtkShellWindow::on_quiet(gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  // Events still queued may belong to the burst: wait for them, but not
  // forever on a busy display.
  constexpr int max_rounds = 4;
  if (gdk_events_pending() && ++self->quiet_rounds_ < max_rounds) return G_SOURCE_CONTINUE;
  self->quiet_source_ = 0;
  if (self->phase_ == Phase::restoring) {
    self->phase_ = Phase::normal;
    self->end_restore();
  }
  self->take_geometry();
  return G_SOURCE_REMOVE;
}

void GtkShellWindow::end_restore() {
  // The restore's own geometry is not reported; whatever differs from it
  // once the window manager is done (the user or another program moved or
  // resized the window in the meantime, the window manager kept it on
  // screen) is. A window restored maximized or full screen has the
  // window manager's geometry, taken as it is.
  auto position = outer_position();
  auto size = inner_size();
  if (!position || !size) return;
  bool state_restored = restored_state_;
  last_position_ = restored_position_ && !state_restored ? *restored_position_ : *position;
  last_size_ = restored_size_ && !state_restored ? *restored_size_ : *size;
  restored_position_.reset();
  restored_size_.reset();
  restored_state_ = false;
}

void GtkShellWindow::take_geometry() {
  auto position = outer_position();
  auto size = inner_size();
  if (!position || !size) return;
  bool moved = *position != last_position_;
  bool resized = *size != last_size_;
  last_position_ = *position;
  last_size_ = *size;
  if (moved) host_.on_window_moved(*this, *position);
  if (resized) host_.on_window_resized(*this, *size);
}

void GtkShellWindow::stop_reporting() {
  if (quiet_source_) g_source_remove(quiet_source_);
  quiet_source_ = 0;
}

gboolean GtkShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  self->host_.on_close_requested(*self);
  return FALSE;  // no veto: the window is destroyed
}

void GtkShellWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkShellWindow*>(data);
  if (self->destroyed_) return;
  self->destroyed_ = true;
  self->chrome_.reset();  // while the widgets it works on are still there
  self->stop_reporting();
  disconnect_page_calls(self->webview_, self->page_calls_);
  self->page_calls_ = 0;
  self->host_.on_window_destroyed(*self);
}

}  // namespace vurn::shell::gtk
