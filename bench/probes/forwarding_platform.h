// A platform and a host that pass everything on to the real ones, for the
// benchmark probes: each probe overrides only what it watches, so the program
// it measures is the product's own start-up with the real GTK backend.
#pragma once

#include <memory>
#include <utility>

#include "shell/platform.h"

namespace vurn::bench {

// Two decorators stand between the program and its real platform: one passes calls down to the
// platform, the other passes events up to the program's host. A probe derives from them, overrides
// what it measures and calls the base method to keep the normal behaviour. To see host events, a
// platform probe overrides run and hands on its own ForwardingHost wrapped around the host it was
// given.
class ForwardingHost : public shell::Host {
 public:
  explicit ForwardingHost(Host& inner) : inner_(inner) {}
  void on_loop_started() override { inner_.on_loop_started(); }
  std::vector<std::string> page_scripts() override { return inner_.page_scripts(); }
  void on_window_created(shell::Window& w) override { inner_.on_window_created(w); }
  void on_window_moved(shell::Window& w, shell::PhysicalPosition p) override {
    inner_.on_window_moved(w, p);
  }
  void on_window_resized(shell::Window& w, shell::PhysicalSize s) override {
    inner_.on_window_resized(w, s);
  }
  void on_close_requested(shell::Window& w) override { inner_.on_close_requested(w); }
  void on_window_destroyed(shell::Window& w) override { inner_.on_window_destroyed(w); }
  void on_document_started(shell::Window& w) override { inner_.on_document_started(w); }
  void on_page_loaded(shell::Window& w) override { inner_.on_page_loaded(w); }
  void on_page_call(shell::Window* w, shell::PageCall call) override {
    // The call is moved on, so an override has to read the message before it forwards the call.
    inner_.on_page_call(w, std::move(call));
  }

 private:
  // Borrowed, not owned: the wrapped host must outlive this object. A wrapper that is local to run
  // meets this, as the host is there for the whole loop.
  Host& inner_;
};

class ForwardingPlatform : public shell::Platform {
 public:
  explicit ForwardingPlatform(std::unique_ptr<Platform> inner) : inner_(std::move(inner)) {}
  Result<void> init(const shell::EngineEnvironment& e) override { return inner_->init(e); }
  int run(shell::Host& host) override { return inner_->run(host); }
  void quit(int code) override { inner_->quit(code); }
  bool post(std::function<void()> task) override { return inner_->post(std::move(task)); }
  bool on_main_thread() const override { return inner_->on_main_thread(); }
  Result<std::shared_ptr<shell::Window>> create_window(
      const shell::WindowOptions& options) override {
    return inner_->create_window(options);
  }
  std::vector<shell::Monitor> monitors() override { return inner_->monitors(); }
  // Hands out the inner platform's own object, so a probe that watches dialogs must return its own
  // wrapper here instead.
  shell::Dialogs& dialogs() override { return inner_->dialogs(); }
  shell::System& system() override { return inner_->system(); }

 protected:
  Platform& inner() { return *inner_; }

 private:
  std::unique_ptr<Platform> inner_;
};

}  // namespace vurn::bench
