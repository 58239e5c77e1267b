// Downloads started by the page: only from the service host and its
// subdomains; each asks where to save with the save dialog (the file dialog
// helper's, like save_file), is written to a private temporary file beside
// the chosen one and moved into place when complete, and shows its progress,
// with Cancel, in a bar at the bottom of the window. A download that fails
// or is cancelled leaves no file behind.
// Main thread only; the window's browser chrome owns it, the web view and
// the dialogs outlive it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/dialogs.h"

namespace vurn::shell::gtk {

class Downloads {
 public:
  Downloads(WebKitWebView* webview, Dialogs& dialogs, std::string service_host);
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // The bar, to be laid over the bottom of the web view.
  GtkWidget* widget() const { return bar_; }

  // Where a download of `url` comes from, by the navigation policy's host
  // rule: blob: addresses by the origin they name, addresses without a host
  // (data:) by the page's own `page_url`.
  static bool allowed(std::string_view service_host, std::string_view url,
                      std::string_view page_url);

  struct Entry;

 private:
  static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  void remove(Entry* entry);

  WebKitWebView* webview_;
  WebKitWebContext* context_;
  Dialogs& dialogs_;
  std::string service_host_;
  GtkWidget* bar_;
  GtkWidget* rows_;
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace vurn::shell::gtk
