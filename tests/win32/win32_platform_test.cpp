// The platform puts a window and its web view together: the engine is made
// in the window with the environment's options, and the page scripts, the
// settings and the URL reach it.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "shell/win32/win32_platform.h"
#include "shell/win32/win32_ui_language.h"
#include "shell/webview_environment.h"
#include "win32_engine_fakes.h"
#include "win32_test_support.h"

namespace {

using vurn::shell::EngineEnvironment;
using vurn::shell::WindowOptions;
using vurn::shell::win32::EngineSwitch;
using vurn::shell::win32::Win32Platform;
using vurn::test::win32::FakeEngineFactory;
using vurn::test::win32::RecordingHost;

TEST(Win32Platform, TheWindowsWebViewIsMadeInItWithTheEnvironmentsOptions) {
  if (!vurn::test::win32::can_show_windows()) GTEST_SKIP() << "no display for windows";
  auto owned = std::make_unique<FakeEngineFactory>();
  // The platform takes ownership of the factory, so this plain pointer is kept for inspecting it
  // and is valid only while the platform lives.
  FakeEngineFactory* engines = owned.get();
  Win32Platform platform(std::move(owned));
  EngineEnvironment environment;
  environment.user_data_folder = std::filesystem::path(L"C:\\Users\\u\\AppData\\Local\\app.id");
  environment.webview = vurn::shell::webview_settings();
  ASSERT_TRUE(platform.init(environment));

  RecordingHost host;
  host.scripts = {"page();"};
  std::shared_ptr<vurn::shell::Window> window;
  // Queued before run starts, so the window is created from inside the running loop. The quit at
  // the end of the same task lets run return without any user input.
  platform.post([&] {
    WindowOptions options;
    options.label = "main";
    options.title = "Vurn";
    options.url = "https://app.example.com/dashboard";
    options.inner_size = {1280, 860};
    options.min_inner_size = {760, 480};
    auto made = platform.create_window(options);
    ASSERT_TRUE(made) << made.error();
    // Keeps the window alive after the loop has ended, so its size can still be compared with the
    // engine's bounds.
    window = *made;
    platform.quit(0);
  });
  EXPECT_EQ(platform.run(host), 0);
  ASSERT_TRUE(window);

  ASSERT_EQ(engines->engines.size(), 1u);
  auto* engine = engines->engines[0];
  EXPECT_NE(engines->parents[0], nullptr);
  const auto& options = engines->options[0];
  EXPECT_EQ(options.user_data_folder, L"C:\\Users\\u\\AppData\\Local\\app.id");
  EXPECT_EQ(options.browser_arguments,
            L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
            L"--autoplay-policy=no-user-gesture-required");
  EXPECT_EQ(options.language, vurn::shell::win32::user_ui_locale_name());
  EXPECT_FALSE(options.language.empty());

  // The host supplies one script, so the other, which comes first, is the backend's own.
  ASSERT_EQ(engine->scripts.size(), 2u);
  EXPECT_NE(engine->scripts[1].find("page();"), std::string::npos);
  // The fake holds back its callbacks until this call. Navigation that waits for them is recorded
  // here, which lets the scripts be in place before the first page loads.
  engine->confirm_scripts();
  EXPECT_EQ(engine->navigated, std::vector<std::string>{"https://app.example.com/dashboard"});
  ASSERT_FALSE(engine->bounds.empty());
  auto size = window->inner_size();
  ASSERT_TRUE(size);
  // The right and bottom edges equal the inner width and height when the view starts at the
  // window's origin and fills it.
  EXPECT_EQ(static_cast<std::uint32_t>(engine->bounds.back().right), size->width);
  EXPECT_EQ(static_cast<std::uint32_t>(engine->bounds.back().bottom), size->height);
  EXPECT_FALSE(engine->switches.empty());
}

TEST(Win32UiLanguage, IsALocaleName) {
  auto name = vurn::shell::win32::user_ui_locale_name();
  ASSERT_GE(name.size(), 2u);
  // Windows locale names use hyphens, as in en-US, while an underscore would be the POSIX form.
  EXPECT_EQ(name.find(L'_'), std::wstring::npos);
  // The lookup returns 0 for a name that the system does not accept.
  EXPECT_EQ(LocaleNameToLCID(name.c_str(), 0) != 0, true);
}

}  // namespace
