// The program with a start-up probe, for the start-up benchmark
// (bench/run_all.py drives it). Prints "ready MICROSECONDS"
// (g_get_monotonic_time) once the main window's first page has finished
// loading and the window is on screen: the moment the bare engine
// (bench/baseline/bare_engine.c) reports the same way.
#include <glib.h>

#include <cstdio>

#include "app/startup.h"
#include "probes/forwarding_platform.h"
#include "shell/gtk/gtk_window.h"

namespace {

class StartupProbe {
 public:
  void watch(vurn::shell::gtk::GtkShellWindow& window) {
    g_signal_connect(window.webview(), "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(window.gtk_window(), "map-event", G_CALLBACK(on_map), this);
  }

 private:
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<StartupProbe*>(data);
    if (event != WEBKIT_LOAD_FINISHED || self->loaded_) return;
    self->loaded_ = true;
    self->report_when_ready();
  }

  static gboolean on_map(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<StartupProbe*>(data);
    if (!self->mapped_) {
      self->mapped_ = true;
      self->report_when_ready();
    }
    return FALSE;
  }

  void report_when_ready() {
    if (!loaded_ || !mapped_ || reported_) return;
    reported_ = true;
    std::printf("ready %" G_GINT64_FORMAT "\n", g_get_monotonic_time());
    std::fflush(stdout);
  }

  bool loaded_ = false;
  bool mapped_ = false;
  bool reported_ = false;
};

class ProbePlatform final : public vurn::bench::ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  vurn::Result<std::shared_ptr<vurn::shell::Window>> create_window(
      const vurn::shell::WindowSpec& spec) override {
    auto window = ForwardingPlatform::create_window(spec);
    // Only the first window is the one the program starts with.
    if (window && !watching_) {
      if (auto gtk = std::dynamic_pointer_cast<vurn::shell::gtk::GtkShellWindow>(*window)) {
        watching_ = true;
        probe_.watch(*gtk);
      }
    }
    return window;
  }

 private:
  StartupProbe probe_;
  bool watching_ = false;
};

}  // namespace

int main() {
  return vurn::app::start(std::make_unique<ProbePlatform>(vurn::shell::make_platform()));
}
