#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/application.h"
#include "app/settings.h"
#include "app/startup.h"
#include "state/window_state.h"
#include "state/window_state_file.h"
#include "support/fake_platform.h"

namespace vurn::state {
namespace {

namespace fs = std::filesystem;
using test::FakePlatform;
using test::FakeWindow;

constexpr GeometryRecord saved{1000, 700, 100, 80, 60, 50, false, true, true, false};

// One run of an application with only this facility and a main window; the
// test acts while the window is open, then the run ends as `end` says.
class WindowStateFacilityTest : public ::testing::Test {
 protected:
  enum class End { exit, installer_hand_off };

  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("vurn-window-state-facility-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    config_dir_ = root_ / "config" / std::string(app::build_time_settings_input().app_identifier);
  }
  void TearDown() override { fs::remove_all(root_); }

  void write_file(std::string_view text) {
    fs::create_directories(config_dir_);
    std::ofstream(config_dir_ / window_state_file_name, std::ios::binary) << text;
  }
  std::optional<std::string> file() {
    std::ifstream in(config_dir_ / window_state_file_name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void run(const std::function<void(FakePlatform&, FakeWindow&)>& act, End end = End::exit) {
    auto platform = std::make_unique<FakePlatform>();
    platform->fake_system.config = root_ / "config";
    FakePlatform& fake = *platform;
    auto settings = app::build_compiled_settings();
    ASSERT_TRUE(settings) << settings.error();
    auto app = std::make_shared<app::Application>(std::move(*settings), std::move(platform));
    app->add_facility(std::make_unique<WindowStateFacility>(app::window_state_host(*app)));
    app->set_setup([&](app::Application& app) -> Result<void> {
      shell::WindowOptions options;
      options.label = "main";
      auto window = app.create_window(options);
      if (!window) return fail(window.error());
      act(fake, *fake.created.front());
      if (end == End::installer_hand_off) {
        // The hand-off runs only the pre-exit hook, then ends the process.
        app.run_pre_exit_hook();
        file_at_hand_off_ = file();
      }
      app.exit(0);
      return {};
    });
    auto code = app->run();
    ASSERT_TRUE(code) << code.error();
  }

  fs::path root_, config_dir_;
  std::optional<std::string> file_at_hand_off_;
};

TEST_F(WindowStateFacilityTest, FirstRunWritesNothingUntilTheLoopEnds) {
  run([&](FakePlatform&, FakeWindow& window) {
    EXPECT_TRUE(window.visible);
    EXPECT_FALSE(file());
  });
  EXPECT_EQ(file(), serialize_window_state({{"main", GeometryRecord{1280, 860, 0, 0, 0, 0, false,
                                                                    true, true, false}}}));
}

TEST_F(WindowStateFacilityTest, RestoresTheSavedWindowAndSavesItsMovesAtTheEnd) {
  write_file(serialize_window_state({{"main", saved}}));
  run([&](FakePlatform& platform, FakeWindow& window) {
    EXPECT_EQ(window.position, (shell::PhysicalPosition{100, 80}));
    EXPECT_EQ(window.size, (shell::PhysicalSize{1000, 700}));
    window.position = {300, 200};
    platform.host->on_window_moved(window, window.position);
    window.maximized = true;
    platform.host->on_window_moved(window, {0, 0});
    platform.host->on_window_resized(window, {1920, 1080});
  });
  EXPECT_EQ(file(), serialize_window_state({{"main", GeometryRecord{1000, 700, 0, 0, 300, 200, true,
                                                                    true, true, false}}}));
}

TEST_F(WindowStateFacilityTest, AnUnusableFileIsReplacedAtTheEnd) {
  write_file(R"({"main": {"width": 1}})");
  run([&](FakePlatform&, FakeWindow& window) {
    EXPECT_EQ(window.log, (std::vector<std::string>{"show", "focus"}));
  });
  EXPECT_EQ(file(), serialize_window_state({{"main", GeometryRecord{1280, 860, 0, 0, 0, 0, false,
                                                                    true, true, false}}}));
}

TEST_F(WindowStateFacilityTest, TheInstallerHandOffLeavesTheFileAsItWas) {
  std::string before = serialize_window_state({{"main", saved}});
  write_file(before);
  run(
      [&](FakePlatform& platform, FakeWindow& window) {
        platform.host->on_window_moved(window, {5, 5});
      },
      End::installer_hand_off);
  EXPECT_EQ(file_at_hand_off_, before);
}

TEST_F(WindowStateFacilityTest, AFailedSaveLeavesThePreviousFile) {
  std::string before = serialize_window_state({{"main", saved}});
  write_file(before);
  run([&](FakePlatform& platform, FakeWindow& window) {
    platform.fake_system.replace_error = "disk full";
    platform.host->on_window_moved(window, {5, 5});
  });
  EXPECT_EQ(file(), before);
}

}  // namespace
}  // namespace vurn::state
