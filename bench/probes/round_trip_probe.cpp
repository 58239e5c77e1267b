// The program with the engine's own script message beside the page bridge,
// for the round-trip benchmark (bench/run_all.py drives it). The main window's
// page gets window.webkit.messageHandlers.bench, answered at once with the
// text it was sent, as the bare engine (bench/baseline/bare_engine.c) answers
// it. The page then times both ways alternately, call by call, on the same
// page, process and display: a busy moment of the machine falls on both
// alike, which runs of two programs one after the other cannot promise.
#include "app/startup.h"
#include "baseline/echo_message.h"
#include "probes/forwarding_platform.h"
#include "shell/gtk/gtk_window.h"

namespace {

class ProbePlatform final : public vurn::bench::ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  vurn::Result<std::shared_ptr<vurn::shell::Window>> create_window(
      const vurn::shell::WindowOptions& options) override {
    auto window = ForwardingPlatform::create_window(options);
    // Only the first window is the one the program starts with; its load
    // has begun, but no script of its page runs before the handler is known.
    if (window && !registered_) {
      if (auto gtk = std::dynamic_pointer_cast<vurn::shell::gtk::GtkShellWindow>(*window)) {
        registered_ = true;
        add_echo_message(webkit_web_view_get_user_content_manager(gtk->webview()), "bench");
      }
    }
    return window;
  }

 private:
  bool registered_ = false;
};

}  // namespace

int main() {
  return vurn::app::start(std::make_unique<ProbePlatform>(vurn::shell::make_platform()));
}
