/*
 * Checks that the settings compiled into the program are complete, consistent and refused when
 * their input is bad. The tests start from the build-time input, replace single fields such as
 * host, port or version, and build the settings again. The results are then compared directly or
 * fed to the code that uses them: the URL parser, the navigation policy, the top-frame rules and
 * the access policy.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string_view>

#include "app/settings.h"
#include "codec/url.h"
#include "generated/build_config.h"
#include "policy/navigation.h"
#include "policy/top_frame_rules.h"
#include "support/system_idna.h"

namespace {

using vurn::app::build_compiled_settings;

// The icon must be raw pixels of 32 by 32 with four bytes each, 4096 bytes in all. The version is
// checked both as text and as the parsed value printed back, so the two cannot drift apart.
TEST(CompiledSettings, HoldTheIdentity) {
  auto settings = build_compiled_settings();
  ASSERT_TRUE(settings) << settings.error();
  const auto& id = settings->identity;
  EXPECT_EQ(id.product_name, "Vurn");
  EXPECT_EQ(id.version_text, "0.2.6");
  EXPECT_EQ(id.version.to_string(), "0.2.6");
  EXPECT_EQ(id.identifier, vurn::build::app_identifier);
  EXPECT_TRUE(settings->access_policy);
  EXPECT_EQ(settings->default_icon_rgba.size(), 32u * 32u * 4u);
}

// With an empty port the URLs carry no colon or port number. The whole updater object is compared,
// so an extra or missing key fails the test as well.
TEST(CompiledSettings, UpdaterSettingsNameTheFeedAndKey) {
  auto input = vurn::app::build_time_settings_input();
  input.service_host = "vurn.example";
  input.service_port = "";
  auto settings = build_compiled_settings(input);
  ASSERT_TRUE(settings);
  nlohmann::json expected = {{"endpoints", {"https://vurn.example/downloads/desktop/latest.json"}},
                             {"pubkey", input.update_pubkey}};
  EXPECT_EQ(settings->updater, expected);
  EXPECT_EQ(settings->service.dashboard_url(), "https://vurn.example/dashboard");
  EXPECT_EQ(settings->updater["pubkey"].get<std::string>().size(), 152u);
}

TEST(CompiledSettings, PortAppearsInDashboardAndFeed) {
  auto input = vurn::app::build_time_settings_input();
  input.service_host = "vurn.localhost";
  input.service_port = "8443";
  auto settings = build_compiled_settings(input);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->service.dashboard_url(), "https://vurn.localhost:8443/dashboard");
  EXPECT_EQ(settings->updater["endpoints"][0],
            "https://vurn.localhost:8443/downloads/desktop/latest.json");
}

// The host may be built in in any spelling the URL parser accepts; every
// decision that derives from it sees the parser's spelling, so they agree.
TEST(CompiledSettings, TheServiceHostIsCanonicalForEveryDecisionBasedOnIt) {
  // %76 is an escaped v, and 0x7f.1 is a short IPv4 form: 0x7f gives 127 and the last part fills
  // the other three bytes. The bytes c3 bc are a UTF-8 u with diaeresis. That literal is split
  // because the c of "cher" is a hex digit and would otherwise be read as part of the \xbc escape.
  const std::pair<const char*, const char*> cases[] = {
      {"VURN.Example", "vurn.example"},
      {"Vurn.LocalHost", "vurn.localhost"},
      {"%76urn.example", "vurn.example"},
      {"0x7f.1", "127.0.0.1"},
      {"[0:0::1]", "[::1]"},
      {"b\xc3\xbc"
       "cher.example",
       "xn--bcher-kva.example"},
  };
  auto input = vurn::app::build_time_settings_input();
  for (const auto& [built_in, canonical] : cases) {
    input.service_host = built_in;
    auto settings = build_compiled_settings(input);
    ASSERT_TRUE(settings) << built_in << ": " << settings.error();
    const std::string& host = settings->service.host;
    EXPECT_EQ(host, canonical) << built_in;
    EXPECT_EQ(settings->service.dashboard_url(),
              "https://" + std::string(canonical) + "/dashboard");

    auto page = vurn::codec::parse_url(settings->service.dashboard_url());
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(vurn::policy::decide_navigation(host, *page), vurn::shell::Navigation::allow)
        << built_in;
    // The second rule holds the pattern of URLs that are let through. It is matched against the
    // parsed page's href, the same spelling that the navigation and access policies receive.
    auto rules = nlohmann::json::parse(vurn::policy::top_frame_content_rules(host));
    std::regex allowed(rules[1]["trigger"]["url-filter"].get<std::string>());
    EXPECT_TRUE(std::regex_search(page->href, allowed)) << built_in;
    EXPECT_TRUE(settings->access_policy->resolve("plugin:app|version", "main", "main", page->href))
        << built_in;
  }
}

TEST(CompiledSettings, AServiceHostThatIsNoHostFailsTheBuild) {
  auto input = vurn::app::build_time_settings_input();
  // The list covers an empty host, a space, a path, an unclosed bracket, a broken punycode label
  // and an IPv4 part above 255.
  for (const char* bad : {"", "bad host", "vurn.example/x", "[::1", "xn--a.example", "1.2.3.256"}) {
    // Wine's IDN functions let a broken punycode label through.
    if (std::string_view(bad).starts_with("xn--") && !vurn::test::system_idna_follows_uts46())
      continue;
    input.service_host = bad;
    auto settings = build_compiled_settings(input);
    ASSERT_FALSE(settings) << bad;
    // Only the prefix is fixed, with the host quoted as it was given; the reason after the colon
    // may vary.
    EXPECT_TRUE(settings.error().starts_with("invalid service host `" + std::string(bad) + "`: "))
        << settings.error();
  }
}

TEST(CompiledSettings, VersionThatDoesNotParseFailsTheBuild) {
  auto input = vurn::app::build_time_settings_input();
  for (const char* bad : {"", "0.2", "0.2.6.1", "01.2.6", "0.2.6-", "v0.2.6"}) {
    input.version_text = bad;
    EXPECT_FALSE(build_compiled_settings(input)) << bad;
  }
}

}  // namespace
