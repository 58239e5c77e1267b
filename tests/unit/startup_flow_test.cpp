/*
 * Runs the update offer at program start from end to end against a test feed server, with scripted
 * dialogs and a scripted system. A test publishes a package with offer(), sets the dialog answer
 * and calls run_app(), which builds the application and its updater and runs the update as the
 * setup step. The outcome is read from the captured standard error, the requested paths, the
 * recorded dialogs and system events, and the stored run result or exit code.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/application.h"
#include "app/settings.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "app/startup.h"
#include "commands/dialog_presenter.h"
#include "update/app_updater.h"
#include "support/update_feed_suite.h"
#include "update/startup_flow.h"

namespace {

using nlohmann::json;
using vurn::shell::MessageAnswer;
using vurn::test::FakeDialogs;
using vurn::test::FakePlatform;
using vurn::test::FakeSystem;
using vurn::test::ProcessExited;
using vurn::test::Route;
using vurn::test::TempDir;
using vurn::test::UpdateFeedSuite;

// The start-up flow waits for its dialog on the thread that runs it: here
// posted work runs at once on the posting thread, and the event loop only
// runs the setup step.
class InlinePlatform final : public FakePlatform {
 public:
  // Keeps references only. The dialogs and system belong to the fixture, which must outlive the
  // application that owns this platform.
  InlinePlatform(FakeSystem& system, FakeDialogs& dialogs) : system_(system), dialogs_(dialogs) {}

  // Running the task before returning is what lets the flow finish: the thread that waits for the
  // dialog's answer is the one that posted the work, so a queued task would never get its turn.
  bool post(std::function<void()> task) override {
    task();
    return true;
  }
  int run(vurn::shell::Host& host) override {
    host.on_loop_started();
    return exit_code;
  }
  vurn::shell::Dialogs& dialogs() override { return dialogs_; }
  vurn::shell::System& system() override { return system_; }

 private:
  FakeSystem& system_;
  FakeDialogs& dialogs_;
};

// Notes the application's pre-exit hook among the system's events.
class PreExitRecorder final : public vurn::bridge::Facility {
 public:
  explicit PreExitRecorder(FakeSystem& system) : system_(system) {}
  std::string_view name() const override { return "recorder"; }
  // Writes to the same list as the fake system, so one comparison shows the order of installer
  // start, hook and exit.
  void on_pre_exit() override { system_.events.push_back("pre-exit hook"); }

 private:
  FakeSystem& system_;
};

class StartupUpdate : public UpdateFeedSuite {
 protected:
  void SetUp() override {
    UpdateFeedSuite::SetUp();
    // Points the fake system's folders at this test's own directory, so files written there do not
    // mix with those of other runs.
    system.temp = temp.path();
  }

  // Offers 0.2.7 with `package`, signed by the test key unless `signature` is given.
  void offer(const std::string& package, std::optional<std::string> signature = std::nullopt) {
    // The package is served from a file, and the feed entry carries its URL and signature. Passing
    // a signature made over other bytes gives a feed that is well formed but fails verification.
    auto file = temp / "package";
    vurn::test::write_file(file, package);
    server_->route("/pkg", Route{.body_file = file});
    json entry = {{"url", server_->url("/pkg")},
                  {"signature", signature.value_or(key_->sign(package))}};
    server_->route(
        "/latest.json",
        Route{.body = json{{"version", "0.2.7"}, {"platforms", {{"linux-x86_64", entry}}}}.dump()});
  }

  // Runs the application with the startup task as its setup step, on this
  // thread; returns what it wrote to standard error.
  std::string run_app(const json& settings) {
    // Works on a copy of the feed settings and swaps in only the updater part, so each test can
    // give its own endpoints and key.
    auto compiled = *feed_settings();
    compiled.updater = settings;
    auto app = std::make_shared<vurn::app::Application>(
        std::move(compiled), std::make_unique<InlinePlatform>(system, dialogs));
    app->add_facility(std::make_unique<PreExitRecorder>(system));
    // As the program builds it: settings it cannot use stop the start.
    auto updater = vurn::update::AppUpdater::build(vurn::app::updater_environment(*app));
    if (!updater) {
      run_result = vurn::fail(updater.error());
      return "";
    }
    // The lambda holds the updater by reference. This works because app->run() is called below,
    // while the local updater is still alive.
    app->set_setup([&updater](vurn::app::Application& app) -> vurn::Result<void> {
      vurn::commands::DialogPresenter presenter(app, app.dialogs());
      vurn::update::run_startup_update(*updater, {.ask =
                                                      [&](vurn::shell::MessageRequest request) {
                                                        return presenter.ask(std::move(request));
                                                      },
                                                  .restart = [&app] { app.restart(); }});
      return {};
    });
    testing::internal::CaptureStderr();
    // The fake exit arrives here as an exception. Catching it inside the capture lets
    // GetCapturedStderr() still run and end the capture. In that case run_result keeps its earlier
    // value and only exit_code changes, so a test of the exit must look at exit_code.
    try {
      run_result = app->run();
    } catch (const ProcessExited& exited) {
      exit_code = exited.code;
    }
    return testing::internal::GetCapturedStderr();
  }

  TempDir temp;
  FakeSystem system;
  FakeDialogs dialogs;
  // Neither result is reset between calls of run_app() in one test. An empty exit_code means that
  // no call so far has ended the process.
  vurn::Result<int> run_result = 0;
  std::optional<int> exit_code;
};

TEST_F(StartupUpdate, OffersTheUpdateInTheUpdateDialog) {
  offer("MZ installer");
  dialogs.answer = MessageAnswer::cancel;
  EXPECT_EQ(run_app(updater_settings()), "");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const auto& box = dialogs.messages[0];
  EXPECT_EQ(box.message, "Vurn 0.2.7 is available (you're on 0.2.6). Restart now to update?");
  EXPECT_EQ(box.title, "Update available");
  EXPECT_EQ(box.kind, vurn::shell::MessageKind::info);
  EXPECT_EQ(box.buttons.set, vurn::shell::ButtonSet::ok_cancel);
  EXPECT_EQ(box.buttons.custom_labels, (std::vector<std::string>{"Restart & Update", "Later"}));
  EXPECT_EQ(box.owner, nullptr);
  // Later: nothing is downloaded.
  EXPECT_EQ(requested_paths(), std::vector<std::string>{"/latest.json"});
  EXPECT_TRUE(system.starts.empty());
}

TEST_F(StartupUpdate, ABoxThatCannotBeShownCountsAsLater) {
  offer("MZ installer");
  dialogs.drop_messages = true;
  EXPECT_EQ(run_app(updater_settings()), "");
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(requested_paths(), std::vector<std::string>{"/latest.json"});
}

// Three quiet outcomes in turn: the feed answers 204, the reset server no longer knows the path,
// and the last endpoint is a different address and port from the feed. None may print a line or
// open a dialog.
TEST_F(StartupUpdate, NoDialogWithoutAnUpdateAndNoWordOnFailedChecks) {
  server_->route("/latest.json", Route{.status = 204, .content_length = "none"});
  EXPECT_EQ(run_app(updater_settings()), "");
  server_->reset();  // 404: nothing usable
  EXPECT_EQ(run_app(updater_settings()), "");
  EXPECT_EQ(run_app(json{{"endpoints", {"https://127.0.0.1:1/x"}}, {"pubkey", "k"}}), "");
  EXPECT_TRUE(dialogs.messages.empty());
}

// A missing endpoint list passes AppUpdater::build and is reported only during the setup step, so
// the program still runs and run_result stays a success. An insecure endpoint, by contrast, fails
// the build itself.
TEST_F(StartupUpdate, ReportsAnUpdaterThatCannotBeBuilt) {
  EXPECT_EQ(run_app(json{{"pubkey", "k"}}),
            "updater not available: Updater does not have any endpoints set.\n");
  EXPECT_TRUE(dialogs.messages.empty());
  ASSERT_TRUE(run_result);
}

// The first run downloads the package but its signature belongs to other bytes. The second has a
// valid signature, but the later route replaces the package with a 404. In both, the installer
// must not start and the process must not exit.
TEST_F(StartupUpdate, ReportsAFailedDownloadOrVerificationAndRunsOn) {
  dialogs.answer = MessageAnswer::ok;
  offer("MZ installer", key_->sign("MZ other bytes"));
  EXPECT_EQ(run_app(updater_settings()),
            "update install failed: The signature verification failed\n");

  offer("MZ installer");
  server_->route("/pkg", Route{.status = 404});
  EXPECT_EQ(run_app(updater_settings()),
            "update install failed: `Download request failed with status: 404 Not Found`\n");
  EXPECT_TRUE(system.starts.empty());
  EXPECT_FALSE(exit_code);
}

TEST_F(StartupUpdate, AcceptedUpdateHandsOverToTheInstaller) {
  dialogs.answer = MessageAnswer::ok;
  offer("MZ installer");
  EXPECT_EQ(run_app(updater_settings()), "");
  EXPECT_EQ(exit_code, 0);
  ASSERT_EQ(system.starts.size(), 1u);
  EXPECT_EQ(system.starts[0].parameters, "/P /R /UPDATE /ARGS");
  EXPECT_EQ(system.starts[0].file.filename(), "Vurn-0.2.7-installer.exe");
  // The installer must start before the hook runs and the process exits; otherwise a failed start
  // could no longer be reported by a running program.
  EXPECT_EQ(system.events, (std::vector<std::string>{"start", "pre-exit hook", "exit 0"}));
}

// The fake records the start attempt and then returns the error. No exit may follow, so the run
// ends normally with a successful result.
TEST_F(StartupUpdate, InstallerThatCannotStartIsReportedAndTheProgramRunsOn) {
  dialogs.answer = MessageAnswer::ok;
  offer("MZ installer");
  system.start_error = "no application is set to open this file";
  EXPECT_EQ(run_app(updater_settings()),
            "update install failed: no application is set to open this file\n");
  EXPECT_FALSE(exit_code);
  EXPECT_TRUE(run_result);
}

// The settings are read when the updater is built: an endpoint that is not
// https stops the start with the updater's text.
TEST_F(StartupUpdate, InsecureEndpointFailsTheApplicationBuild) {
  run_app(json{{"endpoints", {"http://vurn.example/latest.json"}}, {"pubkey", "k"}});
  ASSERT_FALSE(run_result);
  EXPECT_EQ(run_result.error(),
            "The configured updater endpoint must use a secure protocol like `https`.");
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
