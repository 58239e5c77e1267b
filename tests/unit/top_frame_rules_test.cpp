/*
 * Compares the generated content rules for the top frame with the navigation policy, using the
 * same host for both. The rules are parsed as JSON, their allow pattern is run as a regular
 * expression over parsed URLs, and each result must equal the policy's decision.
 */
#include <gtest/gtest.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "codec/url.h"
#include "policy/navigation.h"
#include "policy/top_frame_rules.h"

namespace {

// The engine enforces the rules; the navigation policy decides. For every
// http(s) URL the two must agree, or the window would either load what the
// policy refuses or refuse what it allows.
TEST(TopFrameRules, AgreeWithTheNavigationPolicy) {
  auto rules = nlohmann::json::parse(vurn::policy::top_frame_content_rules("vurn.example"));
  // Order matters: ignore-previous-rules cancels only rules that stand before it, so the block
  // must come first.
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0]["action"]["type"], "block");
  EXPECT_EQ(rules[0]["trigger"]["load-context"], nlohmann::json::array({"top-frame"}));
  EXPECT_EQ(rules[1]["action"]["type"], "ignore-previous-rules");
  std::regex allowed(rules[1]["trigger"]["url-filter"].get<std::string>());

  for (const char* text : {
           "https://vurn.example/dashboard",
           "http://vurn.example/",
           "https://vurn.example:8443/x?y#z",
           "https://user:pw@vurn.example/",
           "https://a.b.vurn.example/",
           "https://VURN.EXAMPLE/",
           "https://vurn.example./",
           "https://evilvurn.example/",
           "https://vurn.example.evil.test/",
           "https://vurn.example@evil.test/",
           "https://evil.test/?vurn.example/",
           "https://evil.test/#@vurn.example/",
           "https://evil.test\\@vurn.example/",
           "https://127.0.0.1/",
           "https://[::1]/",
       }) {
    auto url = vurn::codec::parse_url(text);
    ASSERT_TRUE(url) << text;
    bool policy_allows =
        vurn::policy::decide_navigation("vurn.example", *url) == vurn::shell::Navigation::allow;
    EXPECT_EQ(std::regex_search(url->href, allowed), policy_allows) << url->href;
  }
}

// An unescaped dot would match any character, so a-bxexample would pass as the host.
TEST(TopFrameRules, EscapeTheHost) {
  auto rules = nlohmann::json::parse(vurn::policy::top_frame_content_rules("a-b.example"));
  EXPECT_NE(rules[1]["trigger"]["url-filter"].get<std::string>().find("a-b\\.example"),
            std::string::npos);
}

}  // namespace
