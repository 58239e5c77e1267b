#include "shell/gtk/gtk_webview_setup.h"

#include <string>

#include "shell/webview_environment.h"

namespace vurn::shell::gtk {
namespace {

// The drop targets WebKit registered, kept while the web view is no drop
// target at all.
constexpr const char* drop_targets_key = "vurn-drop-targets";
// WebKit's pinch gesture on its GTK 3 web view.
constexpr const char* zoom_gesture_key = "wk-view-zoom-gesture";

gboolean refuse_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                             gpointer) {
  return TRUE;
}

gboolean remove_inspect_item(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                             WebKitHitTestResult*, gpointer) {
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* it = items; it; it = it->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
    if (webkit_context_menu_item_get_stock_action(item) ==
        WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT)
      webkit_context_menu_remove(menu, item);
  }
  g_list_free(items);
  return FALSE;
}

gboolean swallow_pinch(GtkWidget*, GdkEvent* event, gpointer) {
  return gdk_event_get_event_type(event) == GDK_TOUCHPAD_PINCH;
}

void refuse_pinch_zoom(WebKitWebView* webview) {
  // Touchpad pinches never reach the web view's gestures; touchscreen
  // pinches are turned away by the zoom gesture itself.
  g_signal_connect(webview, "event", G_CALLBACK(swallow_pinch), nullptr);
  if (auto* zoom = g_object_get_data(G_OBJECT(webview), zoom_gesture_key))
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(zoom), GTK_PHASE_NONE);
}

// The web view is a drop target only while a drag that it started itself is
// under way: drags from anywhere else find no target on it, so nothing they
// carry reaches the page, and dragging within the page keeps working.
void accept_own_drag(GtkWidget* widget, GdkDragContext*, gpointer) {
  auto* targets =
      static_cast<GtkTargetList*>(g_object_get_data(G_OBJECT(widget), drop_targets_key));
  gtk_drag_dest_set(
      widget, static_cast<GtkDestDefaults>(0), nullptr, 0,
      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
  gtk_drag_dest_set_target_list(widget, targets);
}

void end_own_drag(GtkWidget* widget, GdkDragContext*, gpointer) { gtk_drag_dest_unset(widget); }

void refuse_external_drops(WebKitWebView* webview) {
  GtkWidget* widget = GTK_WIDGET(webview);
  GtkTargetList* targets = gtk_drag_dest_get_target_list(widget);
  if (!targets) return;  // an engine built without drag and drop
  g_object_set_data_full(G_OBJECT(widget), drop_targets_key, gtk_target_list_ref(targets),
                         reinterpret_cast<GDestroyNotify>(gtk_target_list_unref));
  gtk_drag_dest_unset(widget);
  g_signal_connect(widget, "drag-begin", G_CALLBACK(accept_own_drag), nullptr);
  g_signal_connect(widget, "drag-end", G_CALLBACK(end_own_drag), nullptr);
}

}  // namespace

WebKitWebsitePolicies* new_website_policies(const WebViewSettings& settings) {
  return webkit_website_policies_new_with_policies(
      "autoplay", settings.media_autoplay ? WEBKIT_AUTOPLAY_ALLOW : WEBKIT_AUTOPLAY_DENY, nullptr);
}

void apply_webview_settings(WebKitWebView* webview, const WebViewSettings& settings) {
  // WebKitGTK has no status bar, no zoom by keyboard or wheel and no browser
  // shortcut keys of its own: those switches need nothing here.
  WebKitSettings* engine = webkit_web_view_get_settings(webview);
  webkit_settings_set_enable_developer_extras(engine, settings.developer_tools);
  webkit_settings_set_enable_javascript(engine, settings.scripts);
  webkit_settings_set_enable_back_forward_navigation_gestures(engine, settings.swipe_navigation);
  webkit_settings_set_media_playback_requires_user_gesture(engine, !settings.media_autoplay);

  if (!settings.default_context_menu)
    g_signal_connect(webview, "context-menu", G_CALLBACK(refuse_context_menu), nullptr);
  else if (!settings.developer_tools)
    g_signal_connect(webview, "context-menu", G_CALLBACK(remove_inspect_item), nullptr);
  if (!settings.pinch_zoom) refuse_pinch_zoom(webview);
  if (!settings.external_drops) refuse_external_drops(webview);
}

void set_preferred_language(WebKitWebContext* context) {
  const gchar* const* names = g_get_language_names();
  std::string language = names && names[0] ? shell::locale_name(names[0]) : std::string();
  if (language.empty()) return;  // the C locale names no language
  const gchar* languages[] = {language.c_str(), nullptr};
  webkit_web_context_set_preferred_languages(context, languages);
}

}  // namespace vurn::shell::gtk
