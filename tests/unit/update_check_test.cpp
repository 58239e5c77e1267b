/*
 * Runs check_for_update against a local HTTPS server and compares what it returns: an error text,
 * an empty result for no update, or a record of the offered release. A test sets routes with
 * serve() or server_->route(), builds an Updater with updater(), changes the fields it is about
 * and then runs the check. Endpoints are asked in order, so many tests list a second one and read
 * the server's request log to see whether the check went on to it. The server is shared by the
 * suite and reset before each test, and the exact request counts rely on that.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "codec/url.h"
#include "support/https_server.h"
#include "update/check.h"

namespace {

using nlohmann::json;
using vurn::test::Route;
using vurn::test::TestServer;
using vurn::update::check_for_update;
using vurn::update::InstallerKind;
using vurn::update::Updater;

// One local HTTPS feed for the suite; each test sets its routes.
class UpdateCheck : public testing::Test {
 protected:
  // Started once for the suite; its routes and request log are cleared per test in SetUp, so no
  // test may count on what an earlier one left behind.
  static void SetUpTestSuite() { server_ = std::make_unique<TestServer>(); }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override { server_->reset(); }

  // An updater for a Windows NSIS copy running `version`, asking `paths`.
  static Updater updater(std::vector<std::string> paths, const char* version = "0.2.6") {
    // The version text must parse, because the result of parse_version is dereferenced unchecked.
    // The pubkey is a mere marker here: a check passes it on to the record and verifies nothing
    // with it. Without the server's certificate as an extra trusted one, requests to the local
    // feed would fail at the handshake.
    Updater u;
    for (const auto& p : paths) u.settings.endpoints.push_back(server_->url(p));
    u.settings.pubkey = "key";
    u.program.current_version = *vurn::update::parse_version(version);
    u.program.product_name = "Vurn";
    u.program.os = "windows";
    u.program.arch = "x86_64";
    u.program.installer_kind = InstallerKind::nsis;
    u.extra_trusted_cert_pem = server_->cert_pem();
    return u;
  }

  // Setting a path again replaces its answer, which lets the table tests below reuse /feed for
  // each case.
  static void serve(const std::string& path, const json& manifest) {
    server_->route(path, Route{.body = manifest.dump()});
  }

  // The signature is derived from the name too, so a test can tell from either field which
  // platform entry was chosen.
  static json entry(const std::string& name) {
    return {{"url", "https://downloads.example/" + name}, {"signature", "sig-" + name}};
  }

  static inline std::unique_ptr<TestServer> server_;
};

// A 204 is a final answer, not a failed endpoint. The feed at /b offers 9.9.9, which would be
// taken if it were asked, so both the empty result and the single logged request show that the
// check stopped at /a.
TEST_F(UpdateCheck, NoContentMeansNoUpdateAndEndsTheCheck) {
  server_->route("/a", Route{.status = 204, .content_length = "none"});
  serve("/b", {{"version", "9.9.9"}, {"platforms", {{"windows-x86_64", entry("b")}}}});
  auto result = check_for_update(updater({"/a", "/b"}));
  ASSERT_TRUE(result) << result.error();
  EXPECT_FALSE(*result);
  EXPECT_EQ(server_->requests().size(), 1u);
}

// /missing has no route and answers 404; /gone sends valid JSON with a 500. Both give the general
// text, so the body of a failed status is not examined: "{}" would otherwise be reported for its
// missing fields.
TEST_F(UpdateCheck, StatusOutsideSuccessLeavesNothingUsable) {
  server_->route("/gone", Route{.status = 500, .body = "{}"});
  for (const char* path : {"/missing", "/gone"}) {
    auto result = check_for_update(updater({path}));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Could not fetch a valid release JSON from the remote");
  }
}

// The copy is an NSIS one, so windows-x86_64-nsis is looked up first and, being absent, gives way
// to windows-x86_64. Both leading v's of "vv0.2.7" are dropped.
TEST_F(UpdateCheck, FallsBackToThePlainTargetKeyAndNormalisesTheVersion) {
  // Members in an order of their own: the raw JSON keeps it.
  nlohmann::ordered_json manifest = {{"version", "vv0.2.7"},
                                     {"notes", "Fixes"},
                                     {"pub_date", "2024-05-01T12:00:00+02:00"},
                                     {"platforms", {{"windows-x86_64", entry("plain")}}},
                                     {"extra", {{"kept", true}, {"a", 1}}}};
  server_->route("/feed", Route{.body = manifest.dump()});
  auto result = check_for_update(updater({"/feed"}));
  ASSERT_TRUE(result) << result.error();
  ASSERT_TRUE(*result);
  const auto& r = **result;
  EXPECT_EQ(r.current_version, "0.2.6");
  EXPECT_EQ(r.version, "0.2.7");
  EXPECT_EQ(r.download_url, "https://downloads.example/plain");
  EXPECT_EQ(r.signature, "sig-plain");
  EXPECT_EQ(r.body, "Fixes");
  ASSERT_TRUE(r.date);
  // The offset is kept in minutes: +02:00 becomes 2 * 60 = 120.
  EXPECT_EQ(r.date->offset_minutes, 120);
  // With no explicit target the record carries the bare OS word, not the platform key that
  // matched.
  EXPECT_EQ(r.target, "windows");
  // Comparing the dumped text also compares the member order, which a sorted json object would
  // lose, as well as unknown members such as "extra".
  EXPECT_EQ(r.raw_json.dump(), manifest.dump());
  EXPECT_EQ(r.product_name, "Vurn");
  EXPECT_EQ(r.pubkey, "key");
  EXPECT_FALSE(r.client.timeout);
}

// Both keys are present, so this fixes the order of the lookup: the more specific key wins over
// the plain one.
TEST_F(UpdateCheck, PrefersTheKeyWithTheInstallerKind) {
  serve("/feed", {{"version", "0.2.7"},
                  {"platforms",
                   {{"windows-x86_64", entry("plain")}, {"windows-x86_64-nsis", entry("nsis")}}}});
  auto result = check_for_update(updater({"/feed"}));
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->download_url, "https://downloads.example/nsis");
}

// One manifest is asked for in four ways, and the message lists exactly the keys that were tried.
// An NSIS copy tries two, an unknown installer kind leaves just the plain key, and an explicit
// target is looked up as it stands, with a message of its own. The last target exists in the
// manifest and is found although the program says it runs on Windows.
TEST_F(UpdateCheck, NamesTheMissingPlatforms) {
  serve("/feed", {{"version", "0.2.7"}, {"platforms", {{"linux-x86_64", entry("linux")}}}});
  auto u = updater({"/feed"});
  EXPECT_EQ(check_for_update(u).error(),
            "None of the fallback platforms `[\"windows-x86_64-nsis\", \"windows-x86_64\"]` were "
            "found in the response `platforms` object");
  u.program.installer_kind = InstallerKind::unknown;
  EXPECT_EQ(check_for_update(u).error(),
            "None of the fallback platforms `[\"windows-x86_64\"]` were found in the response "
            "`platforms` object");
  u.target = "darwin-aarch64";
  EXPECT_EQ(check_for_update(u).error(),
            "the platform `darwin-aarch64` was not found in the response `platforms` object");
  u.target = "linux-x86_64";
  auto found = check_for_update(u);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->download_url, "https://downloads.example/linux");
  EXPECT_EQ((*found)->target, "linux-x86_64");
}

// With url and signature at the top level there is no platform lookup, so even a target that names
// no platform is served. The version may also come under "name" instead of "version".
TEST_F(UpdateCheck, SinglePlatformManifestServesEveryTarget) {
  serve("/feed", {{"name", "0.3.0"}, {"url", "https://downloads.example/any"}, {"signature", "s"}});
  auto u = updater({"/feed"});
  u.target = "anything";
  auto result = check_for_update(u);
  ASSERT_TRUE(result && *result) << (result ? "no update" : result.error());
  EXPECT_EQ((*result)->download_url, "https://downloads.example/any");
  EXPECT_EQ((*result)->version, "0.3.0");
}

// Each offer against the running version 0.2.6 (or the one given).
struct VersionCase {
  const char* running;
  const char* offered;
  // Selects the rule that accepts any version other than the running one, older ones included;
  // false leaves the updater's default, which accepts newer ones.
  bool different_from;
  bool update;
};

// By default a pre-release ranks below its release, so 0.2.6-rc.1 moves up to 0.2.6 but not back.
// Build metadata counts in the order as well: 1.0.0+1 is offered 1.0.0+2, but not the reverse.
// Under different_from 0.2.6 accepts the older 0.2.5 and also 0.2.6+build, yet still not itself.
TEST_F(UpdateCheck, OffersOnlyWhatTheVersionRuleAllows) {
  const VersionCase cases[] = {
      {"0.2.6", "0.2.6", false, false},     {"0.2.6", "0.2.5", false, false},
      {"0.2.6", "0.2.7", false, true},      {"0.2.6", "0.2.6-rc.1", false, false},
      {"0.2.6-rc.1", "0.2.6", false, true}, {"1.0.0+1", "1.0.0+2", false, true},
      {"1.0.0+2", "1.0.0+1", false, false}, {"0.2.6", "0.2.5", true, true},
      {"0.2.6", "0.2.6", true, false},      {"0.2.6", "0.2.6+build", true, true},
  };
  for (const auto& c : cases) {
    serve("/feed", {{"version", c.offered}, {"platforms", {{"windows-x86_64", entry("x")}}}});
    auto u = updater({"/feed"}, c.running);
    if (c.different_from) u.version_rule = vurn::update::VersionRule::different_from;
    auto result = check_for_update(u);
    // A version that is not offered is a successful check with an empty result, so success is
    // asserted before the offer is looked at.
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->has_value(), c.update) << c.running << " -> " << c.offered;
  }
}

// Each manifest is the sole answer, so its own error is what the check returns, and it is compared
// in full. The case for version "0.2" takes its expected text from parse_version, which keeps the
// test valid if the parser's wording changes.
TEST_F(UpdateCheck, ReportsAnInvalidManifest) {
  const std::pair<json, std::string> cases[] = {
      {{{"version", "0.2.7"},
        {"platforms", {{"windows-x86_64", {{"url", "https://downloads.example/x"}}}}}},
       "missing field `signature`"},
      {{{"version", "0.2.7"}, {"signature", "s"}},
       "the `url` field was not set on the updater response"},
      {{{"version", "0.2.7"}, {"url", "https://downloads.example/x"}},
       "the `signature` field was not set on the updater response"},
      {{{"version", "0.2.7"},
        {"pub_date", "2024-13-01T00:00:00Z"},
        {"url", "https://d/x"},
        {"signature", "s"}},
       "invalid value for `pub_date`: month out of range"},
      {{{"version", "0.2"}, {"url", "https://d/x"}, {"signature", "s"}},
       vurn::update::parse_version("0.2").error()},
      {{{"url", "https://d/x"}, {"signature", "s"}}, "missing field `version`"},
      {{{"version", 7}}, "invalid type for `version`: number, expected a string"},
      {json::array({1, 2}), "invalid type: array, expected an update manifest object"},
  };
  for (const auto& [manifest, error] : cases) {
    serve("/feed", manifest);
    auto result = check_for_update(updater({"/feed"}));
    ASSERT_FALSE(result) << manifest.dump();
    EXPECT_EQ(result.error(), error) << manifest.dump();
  }
}

// A successful status with a body that isn't JSON stops the check at once, unlike a JSON manifest
// with missing fields, after which the next endpoint is still asked.
TEST_F(UpdateCheck, BodyThatIsNotJsonEndsTheCheck) {
  server_->route("/a", Route{.body = "<html>not json</html>"});
  serve("/b", {{"version", "0.2.7"}, {"platforms", {{"windows-x86_64", entry("b")}}}});
  auto result = check_for_update(updater({"/a", "/b"}));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("error decoding response body")) << result.error();
  EXPECT_EQ(server_->requests().size(), 1u);
}

// The server announces 100 bytes and sends 11. The error must speak of reading the body, not of
// decoding it, so the cut is noticed before the JSON parser sees the fragment.
TEST_F(UpdateCheck, BodyThatBreaksOffEndsTheCheck) {
  server_->route("/a", Route{.body = "{\"version\":", .content_length = "100"});
  serve("/b", {{"version", "0.2.7"}, {"platforms", {{"windows-x86_64", entry("b")}}}});
  auto result = check_for_update(updater({"/a", "/b"}));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("error reading response body")) << result.error();
  EXPECT_EQ(server_->requests().size(), 1u);
}

// An unusable manifest or a refused connection lets the check move on, and a later good feed makes
// earlier errors irrelevant. If none is found, the remembered error is returned. A 404 does not
// overwrite it, which is why /missing comes last in both failing lists.
TEST_F(UpdateCheck, RemembersTheLastErrorUntilAManifestIsFound) {
  serve("/bad", {{"version", "0.2.7"}});
  serve("/good", {{"version", "0.2.7"}, {"platforms", {{"windows-x86_64", entry("g")}}}});
  // An endpoint nobody listens on.
  const std::string refused = "https://127.0.0.1:1/feed";

  auto u = updater({"/bad", "/good"});
  // Placed in front so that the refused connection happens before the endpoints that answer.
  u.settings.endpoints.insert(u.settings.endpoints.begin(), refused);
  auto found = check_for_update(u);
  ASSERT_TRUE(found && *found) << (found ? "no update" : found.error());

  auto failing = updater({"/bad", "/missing"});
  EXPECT_EQ(check_for_update(failing).error(),
            "the `url` field was not set on the updater response");

  auto unreachable = updater({"/missing"});
  unreachable.settings.endpoints.insert(unreachable.settings.endpoints.begin(), refused);
  auto error = check_for_update(unreachable);
  ASSERT_FALSE(error);
  EXPECT_TRUE(error.error().starts_with("error sending request for url (" + refused + ")"))
      << error.error();
}

// The second endpoint has its braces percent-encoded, %7B%7B for {{ and %7D%7D for }}, and must
// produce the same request as the first. The plus in 1.0.0+x has to arrive as %2B, since a query
// may read a bare plus as a space.
TEST_F(UpdateCheck, FillsPlaceholdersInBothForms) {
  auto u = updater({}, "1.0.0+x");
  u.settings.endpoints = {
      server_->url("/feed?v={{current_version}}&t={{target}}&a={{arch}}&b={{bundle_type}}"),
      server_->url("/feed?v=%7B%7Bcurrent_version%7D%7D&t=%7B%7Btarget%7D%7D&a=%7B%7Barch%7D%7D"
                   "&b=%7B%7Bbundle_type%7D%7D")};
  // Not found: both endpoints are asked.
  server_->route("/feed", Route{.status = 404});
  u.program.installer_kind = InstallerKind::unknown;
  u.target = "custom";
  (void)check_for_update(u);
  auto requests = server_->requests();
  ASSERT_GE(requests.size(), 2u);
  const std::string expected = "/feed?v=1.0.0%2Bx&t=custom&a=x86_64&b=unknown";
  // The endpoints are asked in order, so the last two log entries belong to the two forms.
  EXPECT_EQ(requests[requests.size() - 2]["path"], expected);
  EXPECT_EQ(requests.back()["path"], expected);
}

// The target is filled into the host, and its space makes the URL unparsable. This ends the whole
// check: the good endpoint behind it is not asked, hence the empty log.
TEST_F(UpdateCheck, EndpointThatNoLongerParsesEndsTheCheck) {
  auto u = updater({"/feed"});
  u.settings.endpoints.insert(u.settings.endpoints.begin(), "https://{{target}}.example/feed");
  u.target = "two words";
  auto result = check_for_update(u);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), vurn::codec::parse_url("https://two words.example/feed").error());
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(UpdateCheck, SendsAcceptAndUserAgent) {
  server_->route("/feed", Route{.status = 204, .content_length = "none"});
  auto u = updater({"/feed"});
  (void)check_for_update(u);
  // A caller's accept header replaces the default in spite of its lower case, while other headers
  // are added. The server logs header names in lower case, so X-Extra is read back as x-extra.
  u.headers = {{"accept", "application/vnd.feed+json"}, {"X-Extra", "1"}};
  (void)check_for_update(u);
  auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["headers"]["accept"], "application/json");
  EXPECT_TRUE(requests[0]["headers"]["user-agent"].get<std::string>().starts_with("vurn-updater/"));
  EXPECT_EQ(requests[1]["headers"]["accept"], "application/vnd.feed+json");
  EXPECT_EQ(requests[1]["headers"]["x-extra"], "1");
}

TEST_F(UpdateCheck, TimeoutEndsASlowRequest) {
  // The answer would be a valid 204, so the check can fail here just because 200 ms run out before
  // the 3 seconds do.
  server_->route("/slow", Route{.status = 204, .content_length = "none", .delay_seconds = 3});
  auto u = updater({"/slow"});
  u.timeout = std::chrono::milliseconds(200);
  auto result = check_for_update(u);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("timed out"), std::string::npos) << result.error();
}

// /r0 to /r9 each lead to the next and /r10 leads to /feed. Starting at /r1 takes exactly ten
// redirects and succeeds; starting at /r0 takes eleven and fails.
TEST_F(UpdateCheck, FollowsRedirectsToHttpsOnlyAndAtMostTen) {
  server_->route("/feed", Route{.status = 204, .content_length = "none"});
  for (int i = 0; i < 11; ++i)
    server_->route(
        "/r" + std::to_string(i),
        Route{.status = 302,
              .headers = {{"Location", i == 10 ? "/feed" : "/r" + std::to_string(i + 1)}}});
  auto ten = check_for_update(updater({"/r1"}));
  EXPECT_TRUE(ten && !*ten) << (ten ? "update" : ten.error());
  auto eleven = check_for_update(updater({"/r0"}));
  ASSERT_FALSE(eleven);
  // The first letter is left out so that either capitalisation matches.
  EXPECT_NE(eleven.error().find("edirect"), std::string::npos) << eleven.error();

  TestServer plain(TestServer::Scheme::http);
  plain.route("/feed", Route{.status = 204, .content_length = "none"});
  server_->route("/to-http", Route{.status = 302, .headers = {{"Location", plain.url("/feed")}}});
  auto refused = check_for_update(updater({"/to-http"}));
  EXPECT_FALSE(refused);
  // An empty log shows that the redirect was refused before any request went out over plain HTTP,
  // not after its answer came.
  EXPECT_TRUE(plain.requests().empty());

  auto allowed = updater({"/to-http"});
  allowed.settings.dangerous_insecure_transport_protocol = true;
  auto followed = check_for_update(allowed);
  EXPECT_TRUE(followed && !*followed) << (followed ? "update" : followed.error());
  EXPECT_EQ(plain.requests().size(), 1u);
}

// Two separate checks are switched off one at a time: first the trust in the issuer, then the
// match of the host name. In the second half the certificate stays trusted, so the name alone
// makes the request fail.
TEST_F(UpdateCheck, TrustsOnlyTheGivenCertificateUnlessToldOtherwise) {
  server_->route("/feed", Route{.status = 204, .content_length = "none"});
  auto untrusted = updater({"/feed"});
  untrusted.extra_trusted_cert_pem.clear();
  EXPECT_FALSE(check_for_update(untrusted));
  untrusted.settings.dangerous_accept_invalid_certs = true;
  EXPECT_TRUE(check_for_update(untrusted));

  // The certificate names 127.0.0.1 only.
  auto other_name = updater({});
  std::string url = server_->url("/feed");
  url.replace(url.find("127.0.0.1"), 9, "localhost");
  other_name.settings.endpoints = {url};
  EXPECT_FALSE(check_for_update(other_name));
  other_name.settings.dangerous_accept_invalid_hostnames = true;
  EXPECT_TRUE(check_for_update(other_name));
}

TEST_F(UpdateCheck, ProxySettings) {
  server_->route("/feed", Route{.status = 204, .content_length = "none"});
  auto u = updater({"/feed"});
  // Nothing is expected to listen on port 1, so failure shows that the request really went to the
  // proxy instead of straight to the server.
  u.proxy = "http://127.0.0.1:1";
  EXPECT_FALSE(check_for_update(u));
  // The no-proxy flag also ignores the system's proxy.
  setenv("https_proxy", "http://127.0.0.1:1", 1);
  auto direct = updater({"/feed"});
  direct.no_proxy = true;
  auto result = check_for_update(direct);
  // The variable belongs to the whole process, so it is removed before the result is judged and
  // cannot reach later tests.
  unsetenv("https_proxy");
  EXPECT_TRUE(result) << result.error();
}

// Escaping works byte by byte: the two UTF-8 bytes of é become %C3%A9. A space and a percent sign
// pass unchanged, so this is not a general URL encoder.
TEST(VersionInUrl, EncodesPlusControlAndNonAscii) {
  EXPECT_EQ(vurn::update::encode_version_for_url("1.0.0+build.5"), "1.0.0%2Bbuild.5");
  EXPECT_EQ(vurn::update::encode_version_for_url("1.0.0-rc.1"), "1.0.0-rc.1");
  EXPECT_EQ(vurn::update::encode_version_for_url("a\x01\x7f\xc3\xa9 %"), "a%01%7F%C3%A9 %");
}

}  // namespace
