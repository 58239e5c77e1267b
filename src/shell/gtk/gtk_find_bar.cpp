/*
 * Runs the page search from a small bar with a text entry, a match label and buttons. Input from
 * the entry and the buttons ends up in search, next, previous or close, which drive WebKit's find
 * controller; its signals come back later to on_counted and on_not_found, which write the label.
 * The constructor makes only the hidden revealer, and the first open() builds the rest, so code
 * that can run earlier must allow for a missing entry and label. Whether the bar is open is not
 * stored apart but read from the revealer's visibility.
 */
#include "shell/gtk/gtk_find_bar.h"

#include <string>

namespace vurn::shell::gtk {
namespace {

// Shared by the count and the search, so that the number in the label is counted by the same rules
// as the matches being stepped through.
constexpr guint find_options =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

GtkWidget* icon_button(const char* icon, const char* tooltip, GCallback clicked, gpointer data) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_MENU);
  gtk_widget_set_tooltip_text(button, tooltip);
  // A click then leaves the keyboard focus in the entry, and typing can go on.
  gtk_widget_set_can_focus(button, FALSE);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  // Swapped, so that the callback gets `data` as its first argument; this is why the callbacks in
  // build() take just a FindBar.
  g_signal_connect_swapped(button, "clicked", clicked, data);
  return button;
}

}  // namespace

FindBar::FindBar(WebKitWebView* webview)
    : webview_(webview), finder_(webkit_web_view_get_find_controller(webview)) {
  revealer_ = gtk_revealer_new();
  // Turns the floating reference into one owned by this object, so the revealer stays valid until
  // the destructor, whichever container it is put into.
  g_object_ref_sink(revealer_);
  gtk_revealer_set_transition_type(GTK_REVEALER(revealer_), GTK_REVEALER_TRANSITION_TYPE_NONE);
  gtk_widget_set_halign(revealer_, GTK_ALIGN_END);
  gtk_widget_set_valign(revealer_, GTK_ALIGN_START);
  gtk_widget_set_margin_end(revealer_, 16);
  // Keeps a gtk_widget_show_all on a parent from opening the bar.
  gtk_widget_set_no_show_all(revealer_, TRUE);
  gtk_widget_hide(revealer_);
  g_signal_connect(finder_, "counted-matches", G_CALLBACK(on_counted), this);
  g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(on_not_found), this);
}

// The bar's widgets are made when it first opens: the first text entry of a
// process costs GTK tens of milliseconds (input methods, icons), which
// would otherwise delay every start-up for a bar most runs never show.
void FindBar::build() {
  entry_ = gtk_search_entry_new();
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), "Find in page");
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 24);
  matches_ = gtk_label_new("");
  gtk_widget_set_margin_start(matches_, 6);
  gtk_widget_set_margin_end(matches_, 6);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_container_set_border_width(GTK_CONTAINER(box), 4);
  gtk_box_pack_start(GTK_BOX(box), entry_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), matches_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box),
                     icon_button("go-up-symbolic", "Previous match (Shift+Enter)",
                                 G_CALLBACK(+[](FindBar* bar) { bar->previous(); }), this),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box),
                     icon_button("go-down-symbolic", "Next match (Enter)",
                                 G_CALLBACK(+[](FindBar* bar) { bar->next(); }), this),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box),
                     icon_button("window-close-symbolic", "Close (Esc)",
                                 G_CALLBACK(+[](FindBar* bar) { bar->close(); }), this),
                     FALSE, FALSE, 0);
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_style_context_add_class(gtk_widget_get_style_context(frame), "app-notification");
  gtk_container_add(GTK_CONTAINER(frame), box);
  // The frame is shown by its own call because the revealer is marked no-show-all.
  gtk_widget_show_all(frame);
  gtk_container_add(GTK_CONTAINER(revealer_), frame);

  g_signal_connect(entry_, "search-changed", G_CALLBACK(on_changed), this);
  g_signal_connect(entry_, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(entry_, "key-press-event", G_CALLBACK(on_entry_key), this);
  g_signal_connect(entry_, "stop-search", G_CALLBACK(on_stop), this);
}

FindBar::~FindBar() {
  g_signal_handlers_disconnect_by_data(finder_, this);
  // A bar that was never opened has no entry to disconnect from.
  if (entry_) g_signal_handlers_disconnect_by_data(entry_, this);
  g_object_unref(revealer_);
}

bool FindBar::is_open() const { return gtk_widget_get_visible(revealer_); }

void FindBar::open() {
  if (!entry_) build();
  gtk_widget_show(revealer_);
  gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), TRUE);
  gtk_widget_grab_focus(entry_);
  // Selects the whole text, -1 standing for its end, so that typing replaces the previous search.
  // Calling open() on an open bar does the same.
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
}

void FindBar::close() {
  // Besides sparing a closed bar the focus change, this keeps the label below from being used
  // before build() has made it.
  if (!is_open()) return;
  webkit_find_controller_search_finish(finder_);
  gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), FALSE);
  gtk_widget_hide(revealer_);
  gtk_label_set_text(GTK_LABEL(matches_), "");
  gtk_widget_grab_focus(GTK_WIDGET(webview_));
}

void FindBar::next() {
  // is_open() is asked first because the entry exists only once the bar has been opened. With a
  // closed bar or an empty entry there is nothing to step through, so the call opens the bar and
  // puts the focus in the entry.
  if (!is_open() || !*gtk_entry_get_text(GTK_ENTRY(entry_))) return open();
  // The controller has no text until its first search, so there is nothing to continue from and
  // the search starts here.
  if (!webkit_find_controller_get_search_text(finder_)) return search();
  webkit_find_controller_search_next(finder_);
}

void FindBar::previous() {
  if (!is_open() || !*gtk_entry_get_text(GTK_ENTRY(entry_))) return open();
  if (!webkit_find_controller_get_search_text(finder_)) return search();
  webkit_find_controller_search_previous(finder_);
}

void FindBar::search() {
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
  // An emptied entry ends the search, which removes the highlights, and clears the label, since no
  // count will arrive to replace it.
  if (!*text) {
    webkit_find_controller_search_finish(finder_);
    gtk_label_set_text(GTK_LABEL(matches_), "");
    return;
  }
  // Counting is a request of its own, as the search does not fill the label; G_MAXUINT sets no
  // practical limit on either.
  webkit_find_controller_count_matches(finder_, text, find_options, G_MAXUINT);
  webkit_find_controller_search(finder_, text, find_options, G_MAXUINT);
}

void FindBar::on_changed(GtkSearchEntry*, gpointer self) { static_cast<FindBar*>(self)->search(); }

void FindBar::on_activate(GtkEntry*, gpointer self) { static_cast<FindBar*>(self)->next(); }

gboolean FindBar::on_entry_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
  // Plain Enter is passed on, and the entry then emits "activate", which leads to next().
  // Shift+Enter is handled here and stopped by TRUE, or the entry would see it too and could step
  // forward again.
  if (!enter || !(event->state & GDK_SHIFT_MASK)) return FALSE;
  static_cast<FindBar*>(self)->previous();
  return TRUE;
}

// GTK's search entry emits "stop-search" when Escape is pressed.
void FindBar::on_stop(GtkSearchEntry*, gpointer self) { static_cast<FindBar*>(self)->close(); }

void FindBar::on_counted(WebKitFindController*, guint count, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  // The controller's signals are connected in the constructor, so one can arrive before the label
  // exists.
  if (!bar->matches_) return;
  std::string text = count == 1 ? "1 match" : std::to_string(count) + " matches";
  gtk_label_set_text(GTK_LABEL(bar->matches_), text.c_str());
}

void FindBar::on_not_found(WebKitFindController*, gpointer self) {
  auto* bar = static_cast<FindBar*>(self);
  if (bar->matches_) gtk_label_set_text(GTK_LABEL(bar->matches_), "No matches");
}

}  // namespace vurn::shell::gtk
