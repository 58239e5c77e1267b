#include <gtest/gtest.h>

#include "policy/access_policy.h"
#include "policy/scope.h"

namespace {

using vurn::policy::check_open_url;
using vurn::policy::FacilityScope;
using vurn::policy::Glob;
using vurn::policy::ScopeEntry;

TEST(OpenerAllowList, OpensWebMailAndPhoneWithTheDefaultHandlerOnly) {
  auto policy = vurn::policy::compile_access_policy("vurn.example", "");
  ASSERT_TRUE(policy);
  struct Case {
    const char* url;
    bool allowed;
  };
  for (auto [url, allowed] : {
           Case{"https://vurn.example/dashboard", true},
           Case{"https://evil.test/", true},
           Case{"http://example.test/a b", true},
           Case{"https://", true},
           Case{"mailto:someone@vurn.example", true},
           Case{"tel:+15550100", true},
           Case{"HTTPS://x", false},
           Case{"Mailto:a@b", false},
           Case{" https://x", false},
           Case{"https:x", false},
           Case{"file:///etc/passwd", false},
           Case{"data:text/html,<script>1</script>", false},
           Case{"javascript:alert(1)", false},
           Case{"/home/user/file.txt", false},
           Case{"C:\\Windows\\system32\\calc.exe", false},
           Case{"vurn-app://x", false},
           Case{"", false},
       }) {
    auto ok = (*policy)->opener_allows(url, std::nullopt);
    EXPECT_EQ(ok.has_value(), allowed) << url;
    if (!ok) EXPECT_EQ(ok.error(), std::string("Not allowed to open url ") + url);
  }
}

TEST(OpenerAllowList, AnyNamedProgramIsRefused) {
  auto policy = vurn::policy::compile_access_policy("vurn.example", "");
  ASSERT_TRUE(policy);
  for (const char* with : {"firefox", "", "xdg-open", "https://*"}) {
    auto ok = (*policy)->opener_allows("https://vurn.example/", with);
    ASSERT_FALSE(ok) << with;
    EXPECT_EQ(ok.error(),
              std::string("Not allowed to open url https://vurn.example/ with ") + with);
  }
}

ScopeEntry entry(const char* pattern, vurn::policy::ApplicationRule app) {
  return {*Glob::compile(pattern), std::move(app)};
}

TEST(OpenerScope, ApplicationRulesAdmitWhatTheyName) {
  FacilityScope named{{entry("https://*", std::string("firefox"))}, {}};
  EXPECT_TRUE(check_open_url(named, "https://x", "firefox"));
  EXPECT_FALSE(check_open_url(named, "https://x", "Firefox"));
  EXPECT_FALSE(check_open_url(named, "https://x", std::nullopt));

  FacilityScope any{{entry("https://*", true)}, {}};
  EXPECT_TRUE(check_open_url(any, "https://x", "anything"));
  EXPECT_TRUE(check_open_url(any, "https://x", std::nullopt));

  FacilityScope none{{entry("https://*", false)}, {}};
  EXPECT_FALSE(check_open_url(none, "https://x", std::nullopt));
  EXPECT_FALSE(check_open_url(none, "https://x", "anything"));
}

TEST(OpenerScope, DeniedEntriesWinOverAllowedOnes) {
  FacilityScope scope{{entry("https://*", vurn::policy::DefaultHandlerOnly{})},
                      {entry("https://evil.test/*", vurn::policy::DefaultHandlerOnly{})}};
  EXPECT_TRUE(check_open_url(scope, "https://vurn.example/", std::nullopt));
  auto refused = check_open_url(scope, "https://evil.test/x", std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Not allowed to open url https://evil.test/x");
  EXPECT_FALSE(check_open_url(FacilityScope{}, "https://x", std::nullopt));
}

}  // namespace
