// A platform without a screen for tests that need the application: posted
// work runs at once on the posting thread, message boxes answer as scripted,
// and the event loop only runs the setup step.
#pragma once

#include <optional>
#include <vector>

#include "shell/platform.h"
#include "unit/testing/fake_system.h"

namespace vurn::test {

class FakeDialogs : public shell::Dialogs {
 public:
  std::vector<shell::MessageRequest> messages;
  // None: the box cannot be shown and its completion is dropped.
  std::optional<shell::MessageAnswer> answer;

  void show_message(shell::MessageRequest request, shell::MessageCompletion done) override {
    messages.push_back(request);
    if (answer) done(*answer);
  }
  void show_file_dialog(shell::FileDialogRequest, shell::FileCompletion) override {}
};

class FakePlatform : public shell::Platform {
 public:
  FakePlatform(FakeSystem& system, FakeDialogs& dialogs) : system_(system), dialogs_(dialogs) {}

  Result<void> init(const shell::EngineEnvironment&) override { return {}; }
  int run(shell::Host& host) override {
    host.on_loop_started();
    return code_;
  }
  void quit(int code) override { code_ = code; }
  bool post(std::function<void()> task) override {
    task();
    return true;
  }
  bool on_main_thread() const override { return true; }
  Result<std::shared_ptr<shell::Window>> create_window(const shell::WindowSpec&) override {
    return fail("no windows here");
  }
  std::vector<shell::Monitor> monitors() override { return {}; }
  shell::Dialogs& dialogs() override { return dialogs_; }
  shell::System& system() override { return system_; }

 private:
  FakeSystem& system_;
  FakeDialogs& dialogs_;
  int code_ = 0;
};

}  // namespace vurn::test
