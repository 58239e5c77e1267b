// The updater against servers that misbehave: every fault ends the check or
// the download with an error value, writes nothing to disk, and the next
// request to a server that behaves succeeds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include "app/application.h"
#include "app/settings.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/update_feed_suite.h"
#include "update/app_updater.h"
#include "update/check.h"
#include "update/download.h"
#include "update/http_client.h"
#include "app/startup.h"
#include "update/app_updater.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using vurn::test::FakePlatform;
using vurn::test::ProcessExited;
using vurn::test::Route;
using vurn::test::TempDir;
using vurn::test::TestServer;
using vurn::update::Updater;
using vurn::update::UpdateRecord;
using namespace std::chrono_literals;

constexpr auto short_timeout = 300ms;
// For requests to the well-behaved feed, which answer at once: a loaded
// machine running the sanitizer build needs more than the short timeout.
constexpr auto ample_timeout = 30s;
const std::int64_t one_gib = std::int64_t{1} << 30;

struct Fault {
  const char* name;
  Route route;  // served at /bad
  // Parts of the error texts that the check and the download end with.
  const char* check_error;
  const char* download_error;
  // Asked by a name that the server's certificate does not cover.
  bool other_host = false;
  // The whole request's limit: short where only the limit ends the fault;
  // ample where the fault ends by itself, so that a loaded machine's slow
  // handshake is not taken for it (eleven redirects need more too).
  std::chrono::milliseconds timeout = short_timeout;
  // The check's limit where it differs from the download's.
  std::optional<std::chrono::milliseconds> check_timeout = std::nullopt;
};

constexpr std::chrono::milliseconds ends_by_itself = 10s;

// Mid-body faults start with a body that would be a manifest's beginning.
const Fault faults[] = {
    {"stalls before answering", Route{.delay_seconds = 600}, "timed out", "timed out"},
    {"stalls mid-body",
     Route{.body = "{\"version\":", .content_length = "1000", .after_body = "stall"}, "timed out",
     "timed out"},
    {"closes mid-body", Route{.body = "{\"version\":", .content_length = "1000"},
     "error reading response body", "error reading response body", false, ends_by_itself},
    {"resets mid-body",
     Route{.body = "{\"version\":", .content_length = "1000", .after_body = "reset"},
     "error reading response body", "error reading response body", false, ends_by_itself},
    // Slowly, so that the client holds a few MiB when its time is up.
    {"sends 1 GiB",
     Route{.content_length = std::to_string(one_gib),
           .stream_bytes = one_gib,
           .stream_pause_seconds = 0.005},
     "the body is longer than 16777216 bytes", "timed out", false, short_timeout, ends_by_itself},
    {"sends without end",
     Route{.content_length = "none", .stream_bytes = -1, .stream_pause_seconds = 0.005},
     "timed out", "timed out"},
    {"redirects to itself", Route{.status = 302, .headers = {{"Location", "/bad"}}},
     "Maximum (10) redirects followed", "Maximum (10) redirects followed", false, ends_by_itself},
    {"shows a certificate for another host", Route{.body = "{}"}, "certificate", "certificate",
     true, ends_by_itself},
};

class UpdateFaults : public vurn::test::UpdateFeedSuite {
 protected:
  static void SetUpTestSuite() {
    UpdateFeedSuite::SetUpTestSuite();
    package_ = "MZ" + std::string(100000, 'p');
    vurn::test::write_file(dir_->path() / "package", package_);
  }

  void SetUp() override {
    UpdateFeedSuite::SetUp();
    server_->route("/pkg", Route{.body_file = dir_->path() / "package"});
    server_->route("/latest.json", Route{.body = manifest_text()});

    auto platform = std::make_unique<FakePlatform>();
    platform_ = platform.get();
    platform_->fake_system.temp = temp_.path();
    auto compiled = feed_settings();
    ASSERT_TRUE(compiled) << compiled.error();
    app_ = std::make_shared<vurn::app::Application>(std::move(*compiled), std::move(platform));
    auto updater = vurn::update::AppUpdater::build(vurn::app::updater_environment(*app_));
    ASSERT_TRUE(updater) << updater.error();
    app_updater_.emplace(std::move(*updater));
  }

  // The feed's answer: 0.2.7 with the package at /pkg.
  static std::string manifest_text() {
    json entry = {{"url", server_->url("/pkg")}, {"signature", key_->sign(package_)}};
    std::string target =
        std::string(vurn::update::os_word()) + "-" + std::string(vurn::update::arch_word());
    return json{{"version", "0.2.7"}, {"platforms", {{target, entry}}}}.dump();
  }

  static std::string url_of(const Fault& fault) {
    std::string url = server_->url("/bad");
    // The certificate names 127.0.0.1 only.
    if (fault.other_host) url.replace(url.find("127.0.0.1"), 9, "localhost");
    return url;
  }

  // The updater as the program builds it, with a short timeout.
  Updater updater(std::chrono::milliseconds timeout = short_timeout) {
    auto u = app_updater_->updater();
    EXPECT_TRUE(u) << u.error();
    u->timeout = timeout;
    return *u;
  }

  // What a check against the well-behaved feed finds.
  UpdateRecord good_record() {
    auto found = vurn::update::check_for_update(updater(ample_timeout));
    EXPECT_TRUE(found && *found) << (found ? "no update" : found.error());
    return found && *found ? **found : UpdateRecord{};
  }

  bool temp_is_empty() const { return fs::is_empty(temp_.path()); }

  TempDir temp_;
  FakePlatform* platform_ = nullptr;
  std::shared_ptr<vurn::app::Application> app_;
  std::optional<vurn::update::AppUpdater> app_updater_;

  static inline std::string package_;
};

TEST_F(UpdateFaults, EachFaultEndsTheCheckWithAnErrorAndTheNextCheckSucceeds) {
  for (const auto& fault : faults) {
    server_->route("/bad", fault.route);
    auto u = updater();
    u.timeout = fault.check_timeout.value_or(fault.timeout);
    u.settings.endpoints = {url_of(fault)};
    auto result = vurn::update::check_for_update(u);
    ASSERT_FALSE(result) << fault.name;
    EXPECT_NE(result.error().find(fault.check_error), std::string::npos)
        << fault.name << ": " << result.error();

    EXPECT_EQ(good_record().version, "0.2.7") << "after a feed that " << fault.name;
  }
  EXPECT_TRUE(temp_is_empty());
}

TEST_F(UpdateFaults, EachFaultEndsTheDownloadWithAnErrorBeforeAnythingIsWritten) {
  const UpdateRecord good = good_record();
  for (const auto& fault : faults) {
    server_->route("/bad", fault.route);
    UpdateRecord record = good;
    record.download_url = url_of(fault);
    record.client.timeout = fault.timeout;
    bool finished = false;
    vurn::update::DownloadCallbacks callbacks{.on_finished = [&] { finished = true; }};
    auto result = app_updater_->download_and_install(record, callbacks);
    ASSERT_FALSE(result) << fault.name;
    EXPECT_NE(result.error().find(fault.download_error), std::string::npos)
        << fault.name << ": " << result.error();
    EXPECT_FALSE(finished) << fault.name;
    EXPECT_TRUE(temp_is_empty()) << fault.name;
    EXPECT_TRUE(platform_->fake_system.starts.empty()) << fault.name;

    auto bytes = vurn::update::download_update(good, {});
    ASSERT_TRUE(bytes) << "after a package that " << fault.name << ": " << bytes.error();
    EXPECT_EQ(*bytes, package_);
  }

  // And the whole hand-off still works, with the verified bytes.
  try {
    (void)app_updater_->download_and_install(good, {});
    ADD_FAILURE() << "the hand-off returned";
  } catch (const ProcessExited& exited) {
    EXPECT_EQ(exited.code, 0);
  }
  ASSERT_EQ(platform_->fake_system.starts.size(), 1u);
  EXPECT_EQ(vurn::test::read_file(platform_->fake_system.starts[0].file), package_);
}

// The start-up check has no timeout: a server that stops sending must still
// not hold its worker for good.
TEST_F(UpdateFaults, AStallEndsTheTransferEvenWithoutATimeout) {
  server_->route("/bad", Route{.body = "MZ", .content_length = "1000", .after_body = "stall"});
  UpdateRecord record = good_record();
  record.download_url = server_->url("/bad");
  record.client.timeout.reset();
  record.client.stall_limit = 1s;
  auto result = vurn::update::download_update(record, {});
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("too slow"), std::string::npos) << result.error();
  EXPECT_EQ(vurn::update::ClientOptions{}.stall_limit, 60s);
}

// The feed is read whole into memory: one that would not stop is cut off.
TEST_F(UpdateFaults, AFeedIsNotReadPastItsLimit) {
  const std::pair<Route, std::string> cases[] = {
      {Route{.content_length = "none", .stream_bytes = -1}, "without end"},
      {Route{.content_length = std::to_string(one_gib), .stream_bytes = one_gib}, "1 GiB"},
  };
  for (const auto& [route, name] : cases) {
    server_->route("/bad", route);
    auto u = updater();
    u.timeout.reset();
    u.settings.endpoints = {server_->url("/bad")};
    auto result = vurn::update::check_for_update(u);
    ASSERT_FALSE(result) << name;
    EXPECT_EQ(result.error(), "error reading response body: the body is longer than 16777216 bytes")
        << name;
  }
  // A manifest of exactly the limit is read: blanks pad the good one.
  std::string padded = manifest_text();
  padded.resize(std::size_t{16} << 20, ' ');
  vurn::test::write_file(dir_->path() / "padded.json", padded);
  server_->route("/padded", Route{.body_file = dir_->path() / "padded.json"});
  auto u = updater();
  u.timeout.reset();
  u.settings.endpoints = {server_->url("/padded")};
  auto found = vurn::update::check_for_update(u);
  ASSERT_TRUE(found && *found) << (found ? "no update" : found.error());
}

// Nothing the reader throws crosses the client's C library: the transfer
// ends with an error value, and the client goes on working.
TEST(HttpClientReader, AReaderThatThrowsEndsTheTransferWithAnError) {
  TestServer server;
  server.route("/body", Route{.body = std::string(200000, 'b')});
  vurn::update::ClientOptions options{.extra_trusted_cert_pem = server.cert_pem()};
  int chunks = 0;
  vurn::update::BodyReader throwing{.on_chunk = [&](std::string_view) {
    if (++chunks == 2) throw std::bad_alloc();
  }};
  auto failed = vurn::update::http_get(server.url("/body"), {}, options, throwing);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "error reading response body: out of memory");
  EXPECT_EQ(chunks, 2);

  std::size_t received = 0;
  vurn::update::BodyReader counting{.on_chunk = [&](std::string_view c) { received += c.size(); }};
  auto ok = vurn::update::http_get(server.url("/body"), {}, options, counting);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(received, 200000u);
}

}  // namespace
