/*
 * Checks that the web view settings take effect on a real WebKitGTK widget, by watching the widget
 * rather than the settings passed in. The pinch and drop tests build one view with a feature
 * allowed and then one with the program's own settings, so that the second result means something:
 * the first shows that the check can see the feature at all. The fixture holds one window at a
 * time, which must be destroyed before the next view is made.
 */
#include "shell/gtk/gtk_webview_setup.h"

#include <gtest/gtest.h>

#include "gtk_test_support.h"
#include "shell/webview_environment.h"

namespace vurn::shell::gtk {
namespace {

// A web view in a realized window, set up with `settings`; needs a display.
class WebViewSetup : public test::NeedsDisplay {
 protected:
  // Destroying the window takes the view inside with it. A test that destroys it earlier sets the
  // pointer to null, or it would be destroyed twice.
  void TearDown() override {
    if (window_) gtk_widget_destroy(window_);
  }
  // The window owns the returned view. Realizing a window does not realize its children, so the
  // view is realized itself; without that it would have no GDK window to send events to.
  GtkWidget* view(const WebViewSettings& settings) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* view = webkit_web_view_new();
    apply_webview_settings(WEBKIT_WEB_VIEW(view), settings);
    gtk_container_add(GTK_CONTAINER(window_), view);
    gtk_widget_realize(window_);
    gtk_widget_realize(view);
    return view;
  }
  // Pinches the view with a touchpad, spreading the fingers to `scale`;
  // returns how often the view's zoom gesture saw the scale change.
  static int pinch(GtkWidget* view, double scale) {
    // WebKitGTK keeps its gesture under this key. Without one the result is -1, which fails both
    // the "more than 0" and the "exactly 0" check.
    auto* zoom = g_object_get_data(G_OBJECT(view), "wk-view-zoom-gesture");
    if (!zoom) return -1;
    int changes = 0;
    gulong id = g_signal_connect_swapped(zoom, "scale-changed",
                                         G_CALLBACK(+[](int* count) { ++*count; }), &changes);
    GdkDevice* pointer =
        gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    // For a scale of 2.0 the steps are 1.0, 1.5, 2.0 and 2.0.
    for (auto [phase, step] : {std::pair{GDK_TOUCHPAD_GESTURE_PHASE_BEGIN, 1.0},
                               std::pair{GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, (1.0 + scale) / 2},
                               std::pair{GDK_TOUCHPAD_GESTURE_PHASE_UPDATE, scale},
                               std::pair{GDK_TOUCHPAD_GESTURE_PHASE_END, scale}}) {
      GdkEvent* event = gdk_event_new(GDK_TOUCHPAD_PINCH);
      // Freeing the event releases its window, so the event needs a reference of its own.
      event->touchpad_pinch.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
      event->touchpad_pinch.send_event = TRUE;
      event->touchpad_pinch.phase = phase;
      event->touchpad_pinch.n_fingers = 2;
      event->touchpad_pinch.scale = step;
      event->touchpad_pinch.x = 100;
      event->touchpad_pinch.y = 100;
      gdk_event_set_device(event, pointer);
      gtk_widget_event(view, event);
      gdk_event_free(event);
    }
    // The handler points at a local counter and must go before that does.
    g_signal_handler_disconnect(zoom, id);
    return changes;
  }

  GtkWidget* window_ = nullptr;
};

TEST_F(WebViewSetup, PinchesDoNotReachTheZoomGesture) {
  WebViewSettings allowed = shell::webview_settings();
  allowed.pinch_zoom = true;
  ASSERT_GT(pinch(view(allowed), 2.0), 0) << "the pinch must be seen when allowed";
  gtk_widget_destroy(window_);
  window_ = nullptr;

  EXPECT_EQ(pinch(view(shell::webview_settings()), 2.0), 0);
}

TEST_F(WebViewSetup, IsNoDropTargetUntilItStartsADrag) {
  WebViewSettings allowed = shell::webview_settings();
  allowed.external_drops = true;
  EXPECT_NE(gtk_drag_dest_get_target_list(view(allowed)), nullptr);
  gtk_widget_destroy(window_);
  window_ = nullptr;

  GtkWidget* refusing = view(shell::webview_settings());
  EXPECT_EQ(gtk_drag_dest_get_target_list(refusing), nullptr);
}

TEST_F(WebViewSetup, MapsTheSwitchesOntoTheEngineSettings) {
  GtkWidget* v = view(shell::webview_settings());
  WebKitSettings* engine = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(v));
  EXPECT_FALSE(webkit_settings_get_enable_developer_extras(engine));
  EXPECT_TRUE(webkit_settings_get_enable_javascript(engine));
  EXPECT_FALSE(webkit_settings_get_enable_back_forward_navigation_gestures(engine));
  EXPECT_FALSE(webkit_settings_get_media_playback_requires_user_gesture(engine));
}

}  // namespace
}  // namespace vurn::shell::gtk
