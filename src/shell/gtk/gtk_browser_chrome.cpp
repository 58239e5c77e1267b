/*
 * Lays the find bar and the download bar over the web view and turns key presses on the window
 * into browser actions. The constructor builds one overlay and, where the settings ask for it,
 * connects on_key, which looks up a shortcut and acts on the web view, the find bar or the
 * printing code. The key handler holds a plain pointer to this object, so the destructor has to
 * disconnect it.
 */
#include "shell/gtk/gtk_browser_chrome.h"

#include "shell/print_page.h"
#include "shell/gtk/gtk_platform.h"
#include "shell/gtk/gtk_shortcuts.h"

namespace vurn::shell::gtk {

BrowserChrome::BrowserChrome(GtkPlatform& platform, GtkWindow* window, WebKitWebView* webview,
                             Window& shell_window)
    : window_(window),
      webview_(webview),
      shell_window_(shell_window),
      overlay_(gtk_overlay_new()),
      find_bar_(webview),
      recovery_(webview),
      downloads_(webview, platform.dialogs(), platform.service_host()),
      permissions_(window, webview, platform.service_host(), platform.data_folder()) {
  // A new widget's reference is floating; sinking it makes it this object's own, released in the
  // destructor.
  g_object_ref_sink(overlay_);
  gtk_container_add(GTK_CONTAINER(overlay_), GTK_WIDGET(webview_));
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), find_bar_.widget());
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), downloads_.widget());
  // Shows the overlay alone, not its children, so the bars keep their own visibility.
  gtk_widget_show(overlay_);
  // On the window, before the focused widget: the page cannot take these
  // keys over, as in a browser.
  if (platform.webview_settings().browser_shortcut_keys)
    g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key), this);
}

BrowserChrome::~BrowserChrome() {
  g_signal_handlers_disconnect_by_data(window_, this);
  g_object_unref(overlay_);
}

gboolean BrowserChrome::on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<BrowserChrome*>(data);
  auto shortcut = shortcut_for(event->keyval, static_cast<GdkModifierType>(event->state),
                               self->find_bar_.is_open());
  // A key that is no shortcut goes on to GTK's further handling and so to the page; the TRUE below
  // stops it here.
  if (!shortcut) return FALSE;
  // Reloads and history steps are navigations like any other: the
  // navigation policy sees them.
  switch (*shortcut) {
    case Shortcut::reload:
      webkit_web_view_reload(self->webview_);
      break;
    case Shortcut::reload_from_origin:
      webkit_web_view_reload_bypass_cache(self->webview_);
      break;
    case Shortcut::find:
      self->find_bar_.open();
      break;
    case Shortcut::find_next:
      self->find_bar_.next();
      break;
    case Shortcut::find_previous:
      self->find_bar_.previous();
      break;
    case Shortcut::close_find:
      self->find_bar_.close();
      break;
    case Shortcut::print:
      print_page(self->shell_window_);
      break;
    case Shortcut::back:
      webkit_web_view_go_back(self->webview_);
      break;
    case Shortcut::forward:
      webkit_web_view_go_forward(self->webview_);
      break;
  }
  return TRUE;
}

}  // namespace vurn::shell::gtk
