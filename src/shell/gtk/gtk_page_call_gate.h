// Stands between the page bridge's transport and the host: while the window
// shows a page of the program's own (the error page), every page call is
// dropped unanswered, whatever origin the engine reports for it. Everything
// else passes to the host unchanged. Main thread only.
#pragma once

#include <functional>

#include "shell/platform.h"

namespace vurn::shell::gtk {

class PageCallGate final : public Host {
 public:
  // `closed` tells whether calls are dropped now.
  PageCallGate(Host& host, std::function<bool()> closed)
      : host_(host), closed_(std::move(closed)) {}

  void on_loop_started() override { host_.on_loop_started(); }
  std::vector<std::string> page_scripts() override { return host_.page_scripts(); }
  void on_window_created(Window& window) override { host_.on_window_created(window); }
  void on_window_moved(Window& window, PhysicalPosition position) override {
    host_.on_window_moved(window, position);
  }
  void on_window_resized(Window& window, PhysicalSize size) override {
    host_.on_window_resized(window, size);
  }
  void on_close_requested(Window& window) override { host_.on_close_requested(window); }
  void on_window_destroyed(Window& window) override { host_.on_window_destroyed(window); }
  void on_document_started(Window& window) override { host_.on_document_started(window); }
  void on_page_loaded(Window& window) override { host_.on_page_loaded(window); }
  void on_page_call(Window* window, PageCall call) override {
    if (closed_ && closed_()) {
      if (call.reply) call.reply->drop();
      return;
    }
    host_.on_page_call(window, std::move(call));
  }

 private:
  Host& host_;
  std::function<bool()> closed_;
};

}  // namespace vurn::shell::gtk
