#include <gtest/gtest.h>

#include "policy/grant.h"

namespace {

using vurn::policy::parse_grant;

TEST(Grant, ReadsPermissionsPagesAndScopes) {
  auto grant = parse_grant(R"({
    "windows": ["main", "tool-*"],
    "pages": ["service", "local"],
    "permissions": ["allow-save-file", "plugin:app|version", "allow-print-page"],
    "facility_scopes": {"opener": {"allow": [{"url": "https://*", "app": "firefox"}],
                                   "deny": [{"url": "https://evil.test/*", "app": true}]}}
  })");
  ASSERT_TRUE(grant) << grant.error();
  EXPECT_TRUE(grant->local_pages);
  EXPECT_TRUE(grant->service_pages);
  ASSERT_EQ(grant->windows.size(), 2u);
  EXPECT_TRUE(grant->windows[1].matches("tool-1"));
  EXPECT_EQ(grant->command_keys,
            (std::vector<std::string>{"save_file", "plugin:app|version", "print_page"}));
  const auto& opener = grant->facility_scopes.at("opener");
  ASSERT_EQ(opener.allowed.size(), 1u);
  EXPECT_EQ(std::get<std::string>(opener.allowed[0].application), "firefox");
  ASSERT_EQ(opener.denied.size(), 1u);
  EXPECT_TRUE(std::get<bool>(opener.denied[0].application));
}

TEST(Grant, MistakesAreReportedNotGuessed) {
  for (const char* text : {
           "",
           "[]",
           R"({"pages": ["local"], "permissions": []})",
           R"({"windows": ["main"], "pages": [], "permissions": []})",
           R"({"windows": ["main"], "pages": ["remote"], "permissions": []})",
           R"({"windows": ["main"], "pages": ["local"], "permissions": ["print_page"]})",
           R"({"windows": ["main"], "pages": ["local"], "permissions": ["allow-print"]})",
           R"({"windows": ["main"], "pages": ["local"], "permissions": [5]})",
           R"({"windows": ["[main"], "pages": ["local"], "permissions": []})",
           R"({"windows": ["main"], "pages": ["local"], "permissions": [],
               "facility_scopes": {"opener": {"allow": [{"url": "x", "app": 1}]}}})",
           R"({"windows": ["main"], "pages": ["local"], "permissions": [],
               "facility_scopes": {"opener": {"allow": [{"app": true}]}}})",
           R"({"windows": ["main"], "pages": ["local"], "permissions": [],
               "facility_scopes": []})",
       }) {
    auto grant = parse_grant(text);
    ASSERT_FALSE(grant) << text;
    EXPECT_TRUE(grant.error().starts_with("invalid grant: ")) << grant.error();
  }
}

}  // namespace
