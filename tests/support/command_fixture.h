// Runs page commands against an application on the fake platform: calls are
// built directly (past the transport and the policy), answers are recorded
// from whichever thread gives them, and the test thread plays the main loop.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "bridge/call.h"
#include "commands/dialog_presenter.h"
#include "support/fake_platform.h"

namespace vurn::test {

struct Answer {
  bool success = false;
  nlohmann::json value;
};

class RecordingSink : public shell::ReplySink {
 public:
  void answer(bool success, std::string json) override {
    record(Answer{success, nlohmann::json::parse(json)});
  }
  void refuse(std::string reason) override { record(Answer{false, reason}); }
  void drop() override {}

  std::optional<Answer> answered() {
    std::lock_guard lock(mutex_);
    return answer_;
  }

 private:
  void record(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }
  std::mutex mutex_;
  std::optional<Answer> answer_;
};

class CommandFixture : public ::testing::Test {
 protected:
  void SetUp() override { start(); }

  // A kept completion may hold the application (a pending save does), which
  // holds the fake dialogs: dropping them lets the application go.
  void TearDown() override {
    if (!platform) return;
    dialogs().message_completions.clear();
    dialogs().file_completions.clear();
    platform->drain();
  }

  // Replaces the application with one that `assemble` has given its
  // facilities and commands.
  void start(const std::function<void(app::Application&)>& assemble = {}) {
    auto fake = std::make_unique<FakePlatform>();
    platform = fake.get();
    auto settings = app::build_compiled_settings();
    ASSERT_TRUE(settings) << settings.error();
    app = std::make_shared<app::Application>(std::move(*settings), std::move(fake));
    if (assemble) assemble(*app);
    shell::WindowOptions options;
    options.label = "main";
    auto created = app->create_window(options);
    ASSERT_TRUE(created);
    window = platform->created.back();
  }

  // The dialogs as the program shows them, kept by the application.
  commands::DialogPresenter& presenter(app::Application& on) {
    auto presenter = std::make_shared<commands::DialogPresenter>(on, on.dialogs());
    on.keep(presenter);
    return *presenter;
  }

  // Routes the call through the command table, as the bridge does once the
  // transport and the policy have let it through.
  void route(bridge::Call call) { app->commands().route(std::move(call)); }

  // A call from the main window with its own recording answer.
  bridge::Call call(std::string command, nlohmann::json arguments = nlohmann::json::object()) {
    auto sink = std::make_shared<RecordingSink>();
    sinks.push_back(sink);
    bridge::Responder responder(
        [](std::function<void()> task) {
          task();
          return true;
        },
        sink);
    return bridge::Call{.command = std::move(command),
                        .arguments = std::move(arguments),
                        .window = window,
                        .responder = responder};
  }

  // Plays the main loop until `done` holds or two seconds have passed.
  template <class Predicate>
  bool run_until(Predicate done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
      platform->drain();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // The answer of the `index`-th call made, once it has come.
  Answer answer_of(std::size_t index = 0) {
    std::optional<Answer> answer;
    EXPECT_TRUE(run_until([&] { return (answer = sinks.at(index)->answered()).has_value(); }))
        << "no answer";
    return answer.value_or(Answer{false, "no answer"});
  }

  bool has_answer(std::size_t index = 0) { return sinks.at(index)->answered().has_value(); }

  FakeDialogs& dialogs() { return platform->fake_dialogs; }
  bool dialog_shown(std::size_t count = 1) {
    return run_until([&] { return dialogs().file_dialogs.size() >= count; });
  }
  bool message_shown() {
    return run_until([&] { return !dialogs().messages.empty(); });
  }

  FakePlatform* platform = nullptr;
  std::shared_ptr<app::Application> app;
  std::shared_ptr<FakeWindow> window;
  std::vector<std::shared_ptr<RecordingSink>> sinks;
};

}  // namespace vurn::test
