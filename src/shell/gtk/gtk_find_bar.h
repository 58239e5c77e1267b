// The find bar over the top right corner of the web view: WebKit's find
// controller, driven from a search entry (Enter: next, Shift+Enter:
// previous, Esc: close). Main thread only; owned by the window's browser
// chrome, which outlives neither widget.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vurn::shell::gtk {

class FindBar {
 public:
  explicit FindBar(WebKitWebView* webview);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // The bar, to be laid over the web view.
  GtkWidget* widget() const { return revealer_; }
  bool is_open() const;
  // Shows the bar with its text selected and the focus in it.
  void open();
  // Hides the bar, clears the highlights and gives the focus back to the page.
  void close();
  // The next or previous match of the text; opens the bar when it has none.
  void next();
  void previous();

 private:
  static void on_changed(GtkSearchEntry*, gpointer self);
  static void on_activate(GtkEntry*, gpointer self);
  static gboolean on_entry_key(GtkWidget*, GdkEventKey*, gpointer self);
  static void on_stop(GtkSearchEntry*, gpointer self);
  static void on_counted(WebKitFindController*, guint count, gpointer self);
  static void on_not_found(WebKitFindController*, gpointer self);
  void build();
  void search();

  WebKitWebView* webview_;
  WebKitFindController* finder_;
  GtkWidget* revealer_;
  GtkWidget* entry_ = nullptr;  // with the rest of the bar, from its first opening
  GtkWidget* matches_ = nullptr;
};

}  // namespace vurn::shell::gtk
