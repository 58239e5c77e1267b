// Test doubles of the Windows backend's web view: an engine that records
// what the host asks of it and a factory that hands such engines out, and a
// host of the core that records what the backend reports.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/page_message.h"
#include "shell/platform.h"
#include "shell/win32/win32_webview_engine.h"

namespace vurn::test::win32 {

using shell::win32::EngineSwitch;

class FakeEngine final : public shell::win32::Engine {
 public:
  bool set_switch(EngineSwitch which, bool on) override {
    switches.emplace_back(which, on);
    return true;
  }
  void add_document_script(std::string script, std::function<void()> added) override {
    log.push_back("script");
    scripts.push_back(std::move(script));
    script_added.push_back(std::move(added));
  }
  void navigate(std::string_view url) override {
    log.push_back("navigate");
    navigated.emplace_back(url);
  }
  void post_to_document(std::string_view text) override { posted.emplace_back(text); }
  void execute_script(std::string_view script) override { executed.emplace_back(script); }
  void set_bounds(RECT rect) override { bounds.push_back(rect); }
  void close() override { closed = true; }

  // The engine confirms every script added so far.
  void confirm_scripts() {
    auto pending = std::move(script_added);
    script_added.clear();
    for (auto& added : pending) added();
  }

  std::vector<std::pair<EngineSwitch, bool>> switches;
  std::vector<std::string> scripts;
  std::vector<std::function<void()>> script_added;
  std::vector<std::string> navigated;
  std::vector<std::string> posted;
  std::vector<std::string> executed;
  std::vector<RECT> bounds;
  std::vector<std::string> log;
  bool closed = false;
};

// Hands out FakeEngines, kept reachable through `engines` after the host
// took them; the events each was created for are in `events`.
class FakeEngineFactory final : public shell::win32::EngineFactory {
 public:
  std::optional<std::wstring> runtime_version() override { return version; }
  Result<std::unique_ptr<shell::win32::Engine>> create(
      HWND parent, const shell::win32::EngineOptions& options,
      shell::win32::EngineEvents& created_for) override {
    parents.push_back(parent);
    this->options.push_back(options);
    events.push_back(&created_for);
    auto engine = std::make_unique<FakeEngine>();
    engines.push_back(engine.get());
    return std::unique_ptr<shell::win32::Engine>(std::move(engine));
  }

  std::optional<std::wstring> version = L"144.0.3719.77";
  std::vector<HWND> parents;
  std::vector<shell::win32::EngineOptions> options;
  std::vector<shell::win32::EngineEvents*> events;
  std::vector<FakeEngine*> engines;
};

class RecordingHost final : public shell::Host {
 public:
  void on_loop_started() override {}
  std::vector<std::string> page_scripts() override { return scripts; }
  void on_window_created(shell::Window&) override {}
  void on_window_moved(shell::Window&, shell::PhysicalPosition position) override {
    moves.push_back(position);
  }
  void on_window_resized(shell::Window&, shell::PhysicalSize size) override {
    sizes.push_back(size);
  }
  void on_close_requested(shell::Window&) override { events.push_back("close requested"); }
  void on_window_destroyed(shell::Window&) override { events.push_back("destroyed"); }
  void on_document_started(shell::Window&) override { events.push_back("document"); }
  void on_page_loaded(shell::Window&) override { events.push_back("loaded"); }
  // Keeps the calls the core would read as calls; others it drops
  // unanswered.
  void on_page_call(shell::Window* window, shell::PageCall call) override {
    auto message = bridge::read_page_message(std::move(call.message));
    if (!message) return;
    auto* request = std::get_if<Result<bridge::CallRequest>>(&message->content);
    if (!request || !*request) return;
    call_windows.push_back(window);
    calls.push_back(
        ReadCall{std::move(**request), std::move(message->invoke_key), std::move(call.reply)});
  }

  std::vector<std::string> scripts;
  std::vector<shell::PhysicalPosition> moves;
  std::vector<shell::PhysicalSize> sizes;
  std::vector<std::string> events;
  std::vector<shell::Window*> call_windows;
  struct ReadCall : bridge::CallRequest {
    std::string invoke_key;
    std::shared_ptr<shell::ReplySink> reply;
  };
  std::vector<ReadCall> calls;
};

}  // namespace vurn::test::win32
