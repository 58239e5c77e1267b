#include <gtest/gtest.h>

#include "codec/url.h"
#include "policy/remote_page_pattern.h"

namespace {

using vurn::policy::RemotePagePattern;

bool matches(const RemotePagePattern& pattern, const char* text) {
  auto url = vurn::codec::parse_url(text);
  EXPECT_TRUE(url) << text;
  return url && pattern.matches(*url);
}

TEST(RemotePagePattern, MatchesHttpsOnTheServiceHostOnly) {
  auto pattern = RemotePagePattern::build("vurn.example", "");
  ASSERT_TRUE(pattern) << pattern.error();
  EXPECT_EQ(pattern->text(), "https://vurn.example/*");
  for (const char* yes : {
           "https://vurn.example",
           "https://vurn.example/",
           "https://vurn.example/dashboard/a/b?x=1&y#frag",
           "https://VURN.EXAMPLE/Dashboard",
           "https://vurn.example:443/",
           "https://user:pass@vurn.example/",
           "https://evil.test@vurn.example/",
       })
    EXPECT_TRUE(matches(*pattern, yes)) << yes;
  for (const char* no : {
           "http://vurn.example/",
           "wss://vurn.example/",
           "https://app.vurn.example/",
           "https://evilvurn.example/",
           "https://vurn.example./",
           "https://vurn.example.evil.test/",
           "https://vurn.example@evil.test/",
           "https://vurn.example:8443/",
           "https://127.0.0.1/",
           "about:blank",
           "data:text/html,x",
       })
    EXPECT_FALSE(matches(*pattern, no)) << no;
}

TEST(RemotePagePattern, CarriesTheServicePortWhenOneIsSet) {
  auto pattern = RemotePagePattern::build("vurn.localhost", "8443");
  ASSERT_TRUE(pattern) << pattern.error();
  EXPECT_EQ(pattern->text(), "https://vurn.localhost:8443/*");
  EXPECT_TRUE(matches(*pattern, "https://vurn.localhost:8443/dashboard"));
  EXPECT_FALSE(matches(*pattern, "https://vurn.localhost/dashboard"));
  EXPECT_FALSE(matches(*pattern, "https://vurn.localhost:8444/dashboard"));
  EXPECT_FALSE(matches(*pattern, "http://vurn.localhost:8443/dashboard"));

  auto default_port = RemotePagePattern::build("vurn.example", "443");
  ASSERT_TRUE(default_port);
  EXPECT_EQ(default_port->text(), "https://vurn.example/*");
  EXPECT_TRUE(matches(*default_port, "https://vurn.example/"));
}

TEST(RemotePagePattern, HostIsCanonicalised) {
  auto pattern = RemotePagePattern::build("VURN.Example", "");
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->text(), "https://vurn.example/*");
}

TEST(RemotePagePattern, HostOrPortThatMakeNoOriginFail) {
  struct Case {
    const char* host;
    const char* port;
  };
  for (auto [host, port] :
       {Case{"", ""}, Case{"vurn.example/x", ""}, Case{"a@vurn.example", ""},
        Case{"vurn.example:8443", ""}, Case{"vurn example", ""}, Case{"vurn.example", "65536"},
        Case{"vurn.example", "-1"}, Case{"vurn.example", "84x"}})
    EXPECT_FALSE(RemotePagePattern::build(host, port)) << host << " " << port;
}

}  // namespace
