#include <algorithm>
#include <cctype>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "codec/url.h"
#include "support/system_idna.h"

namespace {

using vurn::codec::parse_url;

nlohmann::json load_node_cases() {
  std::ifstream file(VURN_SOURCE_DIR "/tests/fixtures/url_cases.json");
  return nlohmann::json::parse(file);
}

// Hosts with non-ASCII characters or A-labels go through the IDNA library.
bool needs_idna(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find("xn--") != std::string::npos ||
         !std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The parser must accept and reject what the web platform does, and give
// the same serialisation: the table comes from Node's URL.
TEST(ParseUrl, AgreesWithNodeOnEveryCase) {
  auto cases = load_node_cases();
  ASSERT_GT(cases.size(), 200u);
  bool uts46 = vurn::test::system_idna_follows_uts46();
  for (const auto& row : cases) {
    auto input = row["input"].get<std::string>();
    if (!uts46 && needs_idna(input)) continue;
    SCOPED_TRACE(nlohmann::json(input).dump());
    auto url = parse_url(input);
    ASSERT_EQ(url.has_value(), row["ok"].get<bool>())
        << (url ? "parsed as " + url->href : "failed: " + url.error());
    if (!url) continue;
    std::string port = url->port ? std::to_string(*url->port) : "";
    auto node = [&row](const char* field) { return row[field].get<std::string>(); };
    EXPECT_EQ(url->href, node("href"));
    EXPECT_EQ(url->scheme + ":", node("protocol"));
    EXPECT_EQ(url->host_or_empty(), node("hostname"));
    EXPECT_EQ(url->host_or_empty() + (port.empty() ? "" : ":" + port), node("host"));
    EXPECT_EQ(port, node("port"));
  }
}

TEST(ParseUrl, SplitsTheComponents) {
  auto url = parse_url("HTTPS://us%65r:p@ss@Vurn.Example:8443/a/../b%2F c?q=1 2#frag ment");
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "us%65r");
  EXPECT_EQ(url->password, "p%40ss");
  EXPECT_EQ(url->host, "vurn.example");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->path, "/b%2F%20c");
  EXPECT_FALSE(url->opaque_path);
  EXPECT_EQ(url->query, "q=1%202");
  EXPECT_EQ(url->fragment, "frag%20ment");
  EXPECT_EQ(url->href, "https://us%65r:p%40ss@vurn.example:8443/b%2F%20c?q=1%202#frag%20ment");
}

TEST(ParseUrl, OpaquePathsHaveNoHost) {
  struct Case {
    const char* input;
    const char* path;
  };
  for (auto [input, path] : {Case{"about:blank", "blank"}, Case{"data:,x y", ",x y"},
                             Case{"mailto:a@vurn.example", "a@vurn.example"}}) {
    auto url = parse_url(input);
    ASSERT_TRUE(url) << input;
    EXPECT_FALSE(url->host) << input;
    EXPECT_EQ(url->host_or_empty(), "") << input;
    EXPECT_TRUE(url->opaque_path) << input;
    EXPECT_EQ(url->path, path) << input;
  }
}

TEST(ParseUrl, EmptyQueryAndFragmentDifferFromNone) {
  auto url = parse_url("https://vurn.example/?#");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->query, "");
  EXPECT_EQ(url->fragment, "");
  url = parse_url("https://vurn.example/");
  ASSERT_TRUE(url);
  EXPECT_FALSE(url->query);
  EXPECT_FALSE(url->fragment);
}

// Bytes that are not UTF-8 (which a JavaScript string cannot carry) are
// read as U+FFFD, as a text decoder reads them.
TEST(ParseUrl, IllFormedUtf8BecomesReplacementCharacters) {
  auto url = parse_url(
      "https://vurn.example/a\xFF"
      "b\xE2\x98"
      "c");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->path, "/a%EF%BF%BDb%EF%BF%BDc");
  EXPECT_FALSE(parse_url("https://vurn\xFF.example/"));
  EXPECT_FALSE(parse_url("https://vurn%FF.example/"));
}

// Labels with right-to-left characters follow the bidi rule of IDNA, as the
// URL Standard asks; Node 20 checks it only for labels that start with a
// right-to-left character, so these are not in its table.
TEST(ParseUrl, RightToLeftLabelsFollowTheBidiRule) {
  if (!vurn::test::system_idna_follows_uts46())
    GTEST_SKIP() << "the system's IDNA skips the bidi rule";
  struct Case {
    const char* input;
    const char* href;  // nullptr: does not parse
  };
  for (auto [input, href] : {
           Case{"https://\xD7\x90\xD7\x91.example/", "https://xn--4dbc.example/"},
           Case{"https://\xD7\x90"
                "a.example/",
                nullptr},
           Case{"https://a\xD7\x90.example/", nullptr},
           Case{"https://\xD9\xA1.example/", nullptr},
       }) {
    auto url = parse_url(input);
    if (!href) {
      EXPECT_FALSE(url) << input << " parsed as " << url->href;
      continue;
    }
    ASSERT_TRUE(url) << input << ": " << url.error();
    EXPECT_EQ(url->href, href);
  }
}

}  // namespace
