// What the window adds around its web view so that it behaves like a
// browser's: shortcut keys, the find bar, the error page and recovery from
// a lost web process, downloads and permission prompts. Main thread only;
// owned by the window, whose widgets outlive it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/gtk/gtk_downloads.h"
#include "shell/gtk/gtk_find_bar.h"
#include "shell/gtk/gtk_load_recovery.h"
#include "shell/gtk/gtk_permissions.h"
#include "shell/window.h"

namespace vurn::shell::gtk {

class GtkPlatform;

class BrowserChrome {
 public:
  BrowserChrome(GtkPlatform& platform, GtkWindow* window, WebKitWebView* webview,
                Window& shell_window);
  ~BrowserChrome();
  BrowserChrome(const BrowserChrome&) = delete;
  BrowserChrome& operator=(const BrowserChrome&) = delete;

  // The web view with the bars laid over it: what goes into the window.
  GtkWidget* content() const { return overlay_; }
  // The web view shows a page of the program's own, which is granted no call.
  bool showing_own_page() const { return recovery_.showing_error_page(); }

 private:
  static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self);

  GtkWindow* window_;
  WebKitWebView* webview_;
  Window& shell_window_;
  GtkWidget* overlay_;
  FindBar find_bar_;
  LoadRecovery recovery_;
  Downloads downloads_;
  Permissions permissions_;
};

}  // namespace vurn::shell::gtk
