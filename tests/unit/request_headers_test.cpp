#include <gtest/gtest.h>

#include "update/request_headers.h"

namespace {

using vurn::update::checked_headers;
using vurn::update::Headers;
using vurn::update::set_headers;

TEST(RequestHeaders, NamesMustBeTokensAndValuesFreeOfControlCharacters) {
  struct Case {
    std::string name;
    std::string value;
    const char* error;  // none: sent as it is
  };
  const Case cases[] = {
      {"X-Custom_1", "plain", nullptr},
      {"!#$%&'*+-.^_`|~", "", nullptr},
      {"X-Tab", "a\tb", nullptr},
      {"X-Latin", "caf\xC3\xA9", nullptr},
      {"", "v", "invalid HTTP header name"},
      {"Bad Name", "v", "invalid HTTP header name"},
      {"X:Colon", "v", "invalid HTTP header name"},
      {"X-\xC3\xA9", "v", "invalid HTTP header name"},
      {"X-Line", "a\r\nInjected: yes", "failed to parse header value"},
      {"X-Soh", "\x01", "failed to parse header value"},
      {"X-Del", "a\x7F", "failed to parse header value"},
      {std::string("X-Nul"), std::string("a\0b", 3), "failed to parse header value"},
  };
  for (const auto& c : cases) {
    auto checked = checked_headers({{c.name, c.value}});
    auto set = set_headers({}, {{c.name, c.value}});
    if (c.error) {
      EXPECT_EQ(checked.error(), c.error) << c.name;
      EXPECT_EQ(set.error(), c.error) << c.name;
    } else {
      EXPECT_TRUE(checked && set) << c.name;
    }
  }
}

TEST(RequestHeaders, SettingReplacesTheSameNameInAnyCaseWhileCheckingKeepsRepeats) {
  const Headers pairs = {{"X-Channel", "beta"}, {"Accept", "text/plain"}, {"x-channel", "rc"}};
  EXPECT_EQ(set_headers({{"X-CHANNEL", "stable"}}, pairs),
            (Headers{{"x-channel", "rc"}, {"Accept", "text/plain"}}));
  EXPECT_EQ(checked_headers(pairs), pairs);
}

}  // namespace
