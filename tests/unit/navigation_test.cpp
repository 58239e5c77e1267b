#include <gtest/gtest.h>

#include "codec/url.h"
#include "policy/navigation.h"

namespace {

using vurn::Result;
using vurn::policy::decide_navigation;
using vurn::policy::make_navigation_hook;
using vurn::shell::Navigation;

constexpr auto allow = Navigation::allow;
constexpr auto refuse = Navigation::refuse;

TEST(NavigationPolicy, KeepsTheServiceHostAndItsSubdomains) {
  struct Case {
    const char* url;
    Navigation expected;
  };
  for (auto [text, expected] : {
           Case{"https://vurn.example/dashboard", allow},
           Case{"http://vurn.example/", allow},
           Case{"https://vurn.example:8443/", allow},
           Case{"wss://vurn.example/socket", allow},
           Case{"https://user:pass@vurn.example/", allow},
           Case{"https://VURN.EXAMPLE/", allow},
           Case{"https://vurn%2Eexample/", allow},
           Case{"https://app.vurn.example/", allow},
           Case{"https://a.b.c.vurn.example/x?y#z", allow},
           Case{"https://vurn.example./", refuse},
           Case{"https://app.vurn.example./", refuse},
           Case{"https://evilvurn.example/", refuse},
           Case{"https://vurn.example.evil.test/", refuse},
           Case{"https://vurn.example@evil.test/", refuse},
           Case{"https://evil.test\\@vurn.example/", refuse},
           Case{"https://evil.test/vurn.example", refuse},
           Case{"https://evil.test/?vurn.example", refuse},
           Case{"https://.vurn.example/", allow},  // the parser keeps the empty label
           Case{"https://93.184.216.34/", refuse},
           Case{"https://[::1]/", refuse},
           Case{"about:blank", refuse},
           Case{"data:text/html,vurn.example", refuse},
           Case{"mailto:someone@vurn.example", refuse},
           Case{"file:///vurn.example", refuse},
           Case{"vurn-app://vurn.example/", allow},  // the host alone decides
       }) {
    auto url = vurn::codec::parse_url(text);
    ASSERT_TRUE(url) << text;
    EXPECT_EQ(decide_navigation("vurn.example", *url), expected) << text;
  }
}

// A launcher that records what it was given.
struct Launcher {
  std::vector<std::string> opened;
  std::optional<std::string> error;
  vurn::policy::ExternalLauncher fn() {
    return [this](std::string_view url) -> Result<void> {
      opened.emplace_back(url);
      if (error) return vurn::fail(*error);
      return {};
    };
  }
};

TEST(NavigationHook, HandsRefusedWebMailAndPhoneUrlsToTheBrowser) {
  Launcher launcher;
  auto hook = make_navigation_hook("vurn.example", launcher.fn());
  EXPECT_EQ(hook("https://vurn.example/dashboard"), allow);
  EXPECT_EQ(hook("https://docs.vurn.example/"), allow);
  EXPECT_EQ(hook("HTTPS://User:Pw@Evil.Test:8443/a/../b?q=1#f"), refuse);
  EXPECT_EQ(hook("http://evil.test"), refuse);
  EXPECT_EQ(hook("mailto:someone@vurn.example"), refuse);
  EXPECT_EQ(hook("tel:+1 555 0100"), refuse);
  EXPECT_EQ(launcher.opened,
            (std::vector<std::string>{"https://User:Pw@evil.test:8443/b?q=1#f", "http://evil.test/",
                                      "mailto:someone@vurn.example", "tel:+1 555 0100"}));
}

TEST(NavigationHook, OtherSchemesAreRefusedWithoutLaunching) {
  Launcher launcher;
  auto hook = make_navigation_hook("vurn.example", launcher.fn());
  for (const char* url :
       {"about:blank", "data:text/html,<b>x</b>", "file:///etc/passwd", "javascript:alert(1)",
        "vurn-app://open", "ftp://evil.test/", "blob:https://vurn.example/1234", "ws://evil.test/"})
    EXPECT_EQ(hook(url), refuse) << url;
  EXPECT_TRUE(launcher.opened.empty());
}

TEST(NavigationHook, TextThatDoesNotParseIsAllowed) {
  Launcher launcher;
  auto hook = make_navigation_hook("vurn.example", launcher.fn());
  for (const char* url : {"", "not a url", "https://", "https://exa mple/", "http://[::1/"})
    EXPECT_EQ(hook(url), allow) << url;
  EXPECT_TRUE(launcher.opened.empty());
}

TEST(NavigationHook, LauncherFailureIsOneLineOnStderrAndStillRefuses) {
  Launcher launcher;
  launcher.error = "no handler for https";
  auto hook = make_navigation_hook("vurn.example", launcher.fn());
  testing::internal::CaptureStderr();
  EXPECT_EQ(hook("https://evil.test/"), refuse);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "failed to open external URL in system browser: no handler for https\n");

  launcher.error.reset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(hook("https://evil.test/"), refuse);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
