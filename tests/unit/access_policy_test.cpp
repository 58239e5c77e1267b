/*
 * Checks which commands a compiled access policy lets a page call, by command key, window label
 * and page URL, and which URLs count as local pages. Most policy tests build one from a service
 * host and port through policy_for, then either read its tables or ask resolve for a verdict. The
 * key lists and the page table are shared, so the table test and the page-by-page test rest on the
 * same expectations.
 */
#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include "policy/access_policy.h"
#include "policy/page_kind.h"

namespace {

using vurn::policy::AccessPolicy;
using vurn::policy::compile_access_policy;
using vurn::policy::PageKind;

// The keys a remote dashboard page may call; the others in all_keys are for local pages alone.
constexpr std::array<std::string_view, 4> dashboard_keys = {
    "plugin:app|version", "plugin:opener|open_url", "print_page", "save_file"};

// Kept in sorted order, because the table test compares this list with the policy's own iteration
// order. A new key must go in its sorted place.
constexpr std::array<std::string_view, 13> all_keys = {"plugin:app|version",
                                                       "plugin:dialog|message",
                                                       "plugin:dialog|open",
                                                       "plugin:dialog|save",
                                                       "plugin:opener|open_url",
                                                       "plugin:process|exit",
                                                       "plugin:process|restart",
                                                       "plugin:updater|check",
                                                       "plugin:updater|download",
                                                       "plugin:updater|download_and_install",
                                                       "plugin:updater|install",
                                                       "print_page",
                                                       "save_file"};

bool open_to_dashboard(std::string_view key) {
  return std::ranges::find(dashboard_keys, key) != dashboard_keys.end();
}

// An ASSERT needs a void function, so a failed compile is recorded here and null returned. Callers
// must therefore assert the pointer before using it.
std::shared_ptr<const AccessPolicy> policy_for(const char* host, const char* port) {
  auto policy = compile_access_policy(host, port);
  EXPECT_TRUE(policy) << policy.error();
  return policy ? *policy : nullptr;
}

TEST(AccessPolicy, TableHoldsTheThirteenKeysLocalEntryFirst) {
  auto policy = policy_for("vurn.example", "");
  ASSERT_TRUE(policy);
  std::vector<std::string_view> keys;
  for (const auto& [key, entries] : policy->allowed()) {
    keys.push_back(key);
    SCOPED_TRACE(key);
    // An assertion rather than an expectation, since the entries are indexed below. save_file must
    // have two entries, local then remote; plugin:process|exit just the local one.
    ASSERT_EQ(entries.size(), open_to_dashboard(key) ? 2u : 1u);
    EXPECT_TRUE(entries[0].covers_local_pages());
    if (entries.size() == 2) {
      // Stops the test before remote_pages is dereferenced on an entry that is not for remote
      // pages.
      ASSERT_FALSE(entries[1].covers_local_pages());
      EXPECT_EQ(entries[1].remote_pages->text(), "https://vurn.example/*");
    }
    for (const auto& entry : entries) {
      ASSERT_EQ(entry.window_labels.size(), 1u);
      EXPECT_EQ(entry.window_labels[0].pattern(), "main");
      EXPECT_TRUE(entry.webview_labels.empty());
    }
  }
  // Compares length and order as well as content, so an extra, missing or moved key fails.
  EXPECT_TRUE(std::ranges::equal(keys, all_keys));
  EXPECT_TRUE(policy->denied().empty());
}

// With both flags false, the page may call nothing.
struct Page {
  const char* url;
  bool local;
  bool dashboard;  // a remote page that matches the remote page pattern
};

constexpr Page pages[] = {
    {"http://desktop.localhost", true, false},
    {"https://desktop.localhost/index.html", true, false},
    {"http://ipc.localhost", true, false},
    {"http://asset.localhost/x", true, false},
    {"https://vurn.example", false, true},
    {"https://vurn.example/dashboard/exports?x=1#top", false, true},
    {"https://someone@vurn.example/dashboard", false, true},
    {"https://app.vurn.example/", false, false},
    {"https://a.b.vurn.example/", false, false},
    {"http://vurn.example/dashboard", false, false},
    {"https://evil.test/", false, false},
    {"https://evilvurn.example/", false, false},
    {"https://vurn.example:8443/dashboard", false, false},
    {"https://vurn.example./", false, false},
    {"about:blank", false, false},
    {"null", false, false},
    {"", false, false},
};

// Runs 17 pages by 13 keys by 5 window labels, 1105 combinations. Of these 64 must be allowed, all
// in "main": 4 local pages with 13 keys each, and 3 dashboard pages with 4 keys each.
TEST(AccessPolicy, ResolvesEveryKeyForEveryPageAndWindow) {
  auto policy = policy_for("vurn.example", "");
  ASSERT_TRUE(policy);
  for (const auto& page : pages) {
    for (auto key : all_keys) {
      for (const char* window : {"main", "other", "Main", "main2", ""}) {
        SCOPED_TRACE(std::string(key) + " from " + page.url + " in " + window);
        bool expected = std::string_view(window) == "main" &&
                        (page.local || (page.dashboard && open_to_dashboard(key)));
        // The same label is passed for window and web view here; the next test tells the two
        // apart.
        auto entries = policy->resolve(key, window, window, page.url);
        ASSERT_EQ(entries.has_value(), expected);
        if (!entries) continue;
        // Exactly the entry for this kind of page travels with the call.
        ASSERT_EQ(entries->size(), 1u);
        // A key such as print_page has a local and a remote entry, so this checks that the one
        // returned fits the page that called.
        EXPECT_EQ((*entries)[0].covers_local_pages(), page.local);
      }
    }
  }
}

TEST(AccessPolicy, OnlyTheWindowLabelCounts) {
  auto policy = policy_for("vurn.example", "");
  ASSERT_TRUE(policy);
  // The entries list no web view label patterns.
  EXPECT_FALSE(policy->resolve("print_page", "other", "main", "https://vurn.example/"));
  // The window label comes second and the web view label third: "main" as the window is enough,
  // while "main" as the web view alone is refused above.
  EXPECT_TRUE(policy->resolve("print_page", "main", "other", "https://vurn.example/"));
}

// Keys must match byte for byte: no case folding, trimming or prefix match. The list also holds
// well-formed plugin commands that the policy does not grant.
TEST(AccessPolicy, RefusesKeysItDoesNotListExactly) {
  auto policy = policy_for("vurn.example", "");
  ASSERT_TRUE(policy);
  for (const char* key : {"Plugin:app|version",
                          "plugin:App|version",
                          "plugin:app|Version",
                          "PRINT_PAGE",
                          "print_Page",
                          "save_file ",
                          " save_file",
                          "printpage",
                          "plugin:app|version|x",
                          "plugin:app",
                          "plugin:dialog|confirm",
                          "plugin:event|listen",
                          "plugin:event|emit",
                          "plugin:window|close",
                          "plugin:webview|create_webview",
                          "plugin:path|resolve",
                          "plugin:resources|close",
                          "plugin:menu|new",
                          "plugin:tray|new",
                          "open_url",
                          "version",
                          "",
                          "__fetch_channel_data"}) {
    // Both pages may call listed keys from "main", so a refusal here can come from the key alone.
    for (const char* page : {"https://vurn.example/", "http://desktop.localhost"})
      EXPECT_FALSE(policy->resolve(key, "main", "main", page)) << key << " from " << page;
  }
}

// The port becomes part of the remote pattern: with 8443 set, neither the default https port nor
// 8444 matches.
TEST(AccessPolicy, ServicePortSettingMovesTheDashboard) {
  auto policy = policy_for("vurn.localhost", "8443");
  ASSERT_TRUE(policy);
  EXPECT_TRUE(policy->resolve("save_file", "main", "main", "https://vurn.localhost:8443/x"));
  EXPECT_FALSE(policy->resolve("save_file", "main", "main", "https://vurn.localhost/x"));
  EXPECT_FALSE(policy->resolve("save_file", "main", "main", "https://vurn.localhost:8444/x"));
}

// Such a host is a wrong build setting that the dashboard URL check stops on;
// until then no page may call anything as the dashboard.
TEST(AccessPolicy, ServiceHostThatMakesNoPatternAdmitsNoRemotePage) {
  // An empty host, a host with a space and a port above 65535 give no usable pattern, yet
  // compiling still succeeds. The first element spells out std::pair so that the braced ones after
  // it can convert to that type.
  for (auto [host, port] : {std::pair{"", ""}, {"vurn example", ""}, {"vurn.example", "99999"}}) {
    auto policy = compile_access_policy(host, port);
    ASSERT_TRUE(policy) << host;
    EXPECT_FALSE((*policy)->resolve("plugin:app|version", "main", "main", "https://vurn.example/"))
        << host;
    // The local entries do not depend on the service host, so local pages keep their commands.
    EXPECT_TRUE(
        (*policy)->resolve("plugin:app|version", "main", "main", "http://desktop.localhost/"))
        << host;
  }
}

TEST(AccessPolicy, RefusalTextNamesTheKeyAsSent) {
  EXPECT_EQ(vurn::policy::not_allowed_by_acl("plugin:dialog|message"),
            "Command plugin:dialog|message not allowed by ACL");
  // The braces must come back unchanged, which shows that the key is not read as a format string,
  // and its capitals are kept.
  EXPECT_EQ(vurn::policy::not_allowed_by_acl("Plugin:App|Version{}"),
            "Command Plugin:App|Version{} not allowed by ACL");
}

TEST(AccessPolicy, OnlyTheOpenerHasAFacilityScope) {
  auto policy = policy_for("vurn.example", "");
  ASSERT_TRUE(policy);
  // Asking for a scope by name gives a reference even when the facility has none, as the loop at
  // the end shows.
  const auto& opener = policy->facility_scope("opener");
  std::vector<std::string> patterns;
  for (const auto& entry : opener.allowed) {
    patterns.push_back(entry.url.pattern());
    EXPECT_TRUE(std::holds_alternative<vurn::policy::DefaultHandlerOnly>(entry.application));
  }
  // Order counts in this comparison: the patterns must come in just this sequence.
  EXPECT_EQ(patterns, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_TRUE(opener.denied.empty());
  // These names give an empty scope, not an error. "Opener" is among them because the lookup is
  // case-sensitive.
  for (const char* other : {"dialog", "process", "updater", "app", "Opener", ""}) {
    EXPECT_TRUE(policy->facility_scope(other).allowed.empty()) << other;
    EXPECT_TRUE(policy->facility_scope(other).denied.empty()) << other;
  }
}

// Scheme, host and port all decide. desktop.localhost is local over http and https, but
// ipc.localhost over http alone, and an explicit port such as 8080 makes either remote. Capitals
// in the host make no difference; a subdomain or a longer host name does.
TEST(PageKind, OnlyTheInternalOriginsAreLocal) {
  struct Case {
    const char* url;
    PageKind kind;
  };
  for (auto [text, kind] : {
           Case{"http://desktop.localhost", PageKind::local},
           Case{"https://desktop.localhost/a?b#c", PageKind::local},
           Case{"http://DESKTOP.localhost/", PageKind::local},
           Case{"http://ipc.localhost", PageKind::local},
           Case{"http://asset.localhost", PageKind::local},
           Case{"https://ipc.localhost", PageKind::remote},
           Case{"http://desktop.localhost:8080", PageKind::remote},
           Case{"http://ipc.localhost:8080", PageKind::remote},
           Case{"ws://desktop.localhost", PageKind::remote},
           Case{"file://desktop.localhost/", PageKind::remote},
           Case{"http://app.desktop.localhost", PageKind::remote},
           Case{"http://desktop.localhost.evil.test", PageKind::remote},
           Case{"http://localhost", PageKind::remote},
           Case{"http://other.localhost", PageKind::remote},
           Case{"http://.localhost", PageKind::remote},
           Case{"https://vurn.example", PageKind::remote},
           Case{"about:blank", PageKind::remote},
       }) {
    // Classifying takes a parsed URL, so each text must parse first, about:blank included.
    auto url = vurn::codec::parse_url(text);
    ASSERT_TRUE(url) << text;
    EXPECT_EQ(vurn::policy::classify_page(*url), kind) << text;
  }
}

}  // namespace
