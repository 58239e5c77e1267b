// The program with a start-up probe, for the start-up benchmark
// (bench/run_all.py drives it). Prints "ready MICROSECONDS"
// (g_get_monotonic_time) once the main window's first page has finished
// loading and the window is on screen: the moment the bare engine
// (bench/baseline/bare_engine.c) reports the same way. Before that it prints
// "at MILESTONE MICROSECONDS" for the steps on the way, to see where the
// time goes.
#include <glib.h>

#include <cstdio>

#include "app/startup.h"
#include "probes/forwarding_platform.h"
#include "shell/gtk/gtk_window.h"

namespace {

void mark(const char* milestone) {
  std::printf("at %s %" G_GINT64_FORMAT "\n", milestone, g_get_monotonic_time());
  std::fflush(stdout);  // the program may end without flushing
}

class StartupProbe {
 public:
  void watch(vurn::shell::gtk::GtkShellWindow& window) {
    g_signal_connect(window.webview(), "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(window.gtk_window(), "map-event", G_CALLBACK(on_map), this);
  }

 private:
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<StartupProbe*>(data);
    static constexpr const char* names[] = {"load-started", "load-redirected", "load-committed",
                                            "load-finished"};
    if (!self->loaded_) mark(names[event]);
    if (event != WEBKIT_LOAD_FINISHED || self->loaded_) return;
    self->loaded_ = true;
    self->report_when_ready();
  }

  static gboolean on_map(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<StartupProbe*>(data);
    if (!self->mapped_) {
      mark("mapped");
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
  vurn::Result<void> init(const vurn::shell::EngineEnvironment& environment) override {
    mark("platform-init");
    return ForwardingPlatform::init(environment);
  }
  int run(vurn::shell::Host& host) override {
    mark("loop");
    return ForwardingPlatform::run(host);
  }
  vurn::Result<std::shared_ptr<vurn::shell::Window>> create_window(
      const vurn::shell::WindowOptions& options) override {
    if (!watching_) mark("create-window");
    auto window = ForwardingPlatform::create_window(options);
    if (!watching_) mark("window-created");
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
  mark("main");
  return vurn::app::start(std::make_unique<ProbePlatform>(vurn::shell::make_platform()));
}
