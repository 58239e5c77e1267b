#include "shell/webview_environment.h"

#include <gtest/gtest.h>

namespace vurn::shell {
namespace {

TEST(WebViewEnvironment, SwitchesOfTheProgram) {
  auto s = webview_settings();
  EXPECT_FALSE(s.status_bar);
  EXPECT_TRUE(s.default_context_menu);
  EXPECT_FALSE(s.zoom);
  EXPECT_FALSE(s.pinch_zoom);
  EXPECT_FALSE(s.developer_tools);
  EXPECT_TRUE(s.scripts);
  EXPECT_TRUE(s.browser_shortcut_keys);
  EXPECT_FALSE(s.swipe_navigation);
  EXPECT_FALSE(s.external_drops);
  EXPECT_TRUE(s.media_autoplay);
}

TEST(WebViewEnvironment, BrowserArguments) {
  EXPECT_EQ(webview_browser_arguments(webview_settings()),
            "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
            "--autoplay-policy=no-user-gesture-required");
  shell::WebViewSettings no_autoplay = webview_settings();
  no_autoplay.media_autoplay = false;
  EXPECT_EQ(webview_browser_arguments(no_autoplay),
            "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection");
}

TEST(WebViewEnvironment, ProfileFolder) { EXPECT_EQ(webview_profile_folder, "EBWebView"); }

TEST(WebViewEnvironment, LocaleNames) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"de_CH.UTF-8@euro", "de-CH"},
      {"pt_BR", "pt-BR"},
      {"en_US.UTF-8", "en-US"},
      {"fr", "fr"},
      {"sr@latin", "sr"},
      {"C", ""},
      {"C.UTF-8", ""},
      {"POSIX", ""},
      {"", ""},
  };
  for (auto [posix, name] : cases) EXPECT_EQ(locale_name(posix), name) << posix;
}

}  // namespace
}  // namespace vurn::shell
