// The updater's page commands, called as the bridge hands them over, against
// a local HTTPS feed, with packages signed by a key made for the suite.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/application.h"
#include "app/settings.h"
#include "bridge/call.h"
#include "codec/url.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/update_feed_suite.h"
#include "update/updater.h"
#include "app/startup.h"
#include "update/updater_facility.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using vurn::test::FakeWindow;
using vurn::test::Route;
using vurn::test::TempDir;
using vurn::update::UpdaterFacility;
using namespace std::chrono_literals;

// The installer hand-off ends the process for real: here the exit is noted
// and the worker that asked for it stays parked for the rest of the run.
class HandOffSystem : public vurn::test::FakeSystem {
 public:
  // Must neither return nor throw, since callers rely on [[noreturn]]. The inner block releases
  // the mutex before the endless sleep; with the lock still held, wait_for_exit() could never read
  // the code.
  [[noreturn]] void exit_process(int code) override {
    {
      std::lock_guard lock(exit_mutex_);
      exit_code_ = code;
    }
    exited_.notify_all();
    for (;;) std::this_thread::sleep_for(24h);
  }

  // The predicate is tested before waiting, so an exit that came earlier is not missed. After ten
  // seconds without one the result is empty, and the test fails instead of hanging.
  std::optional<int> wait_for_exit() {
    std::unique_lock lock(exit_mutex_);
    exited_.wait_for(lock, 10s, [this] { return exit_code_.has_value(); });
    return exit_code_;
  }

 private:
  std::mutex exit_mutex_;
  std::condition_variable exited_;
  std::optional<int> exit_code_;
};

class HandOffPlatform : public vurn::test::FakePlatform {
 public:
  // Sends the application's system calls to the parking fake, so an install neither throws through
  // a worker nor ends the test run.
  vurn::shell::System& system() override { return hand_off; }
  HandOffSystem hand_off;
};

// Header pairs as a page passes them: [[name, value], ...].
json header_pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  json out = json::array();
  for (const auto& [name, value] : pairs) out.push_back(json::array({name, value}));
  return out;
}

// The default value is what answer() returns after a timeout. Its text is empty, so calling
// value() on it throws a parse error.
struct Answer {
  bool success = false;
  std::string text;  // the JSON as sent to the page
  json value() const { return json::parse(text); }
};

// Keeps the reply to one call. The reply may come from a worker while the test polls, so both
// sides take the mutex. A later reply would replace an earlier one.
class RecordingSink : public vurn::shell::ReplySink {
 public:
  void answer(bool success, std::string text) override {
    std::lock_guard lock(mutex_);
    answer_ = Answer{success, std::move(text)};
  }
  // A refusal is stored as a failure with its reason encoded as a JSON string, so value() reads it
  // like an ordinary error answer.
  void refuse(std::string reason) override { answer(false, json(reason).dump()); }
  void drop() override {}

  // Hands out a copy made under the lock, so the caller can use it after the lock is gone. Empty
  // means no reply so far.
  std::optional<Answer> answered() {
    std::lock_guard lock(mutex_);
    return answer_;
  }

 private:
  std::mutex mutex_;
  std::optional<Answer> answer_;
};

class UpdaterPageCommands : public vurn::test::UpdateFeedSuite {
 protected:
  // Builds the application the way the tests need it: platform first, then updater and facility,
  // and the main window last. The raw pointers are taken before ownership moves into the
  // application. A failed ASSERT ends the set-up early, which leaves the later members null.
  void SetUp() override {
    UpdateFeedSuite::SetUp();
    auto platform = std::make_unique<HandOffPlatform>();
    platform_ = platform.get();
    platform_->hand_off.temp = temp_.path();
    auto compiled = feed_settings();
    ASSERT_TRUE(compiled) << compiled.error();
    app_ = std::make_shared<vurn::app::Application>(std::move(*compiled), std::move(platform));
    auto updater = vurn::update::AppUpdater::build(vurn::app::updater_environment(*app_));
    ASSERT_TRUE(updater) << updater.error();
    updater_ = std::make_shared<vurn::update::AppUpdater>(std::move(*updater));
    app_->keep(updater_);
    auto facility = std::make_unique<UpdaterFacility>(*updater_, *app_);
    facility_ = facility.get();
    app_->add_facility(std::move(facility));
    main_ = open_window("main");
  }

  // The fake platform appends each window it creates, so the newest one is at the back. Tests open
  // a second window to make calls from another web view.
  std::shared_ptr<FakeWindow> open_window(const std::string& label) {
    vurn::shell::WindowOptions options;
    options.label = label;
    EXPECT_TRUE(app_->create_window(options));
    return platform_->created.back();
  }

  // Routes the call as the bridge would; returns the call's number for
  // answer().
  std::size_t call(const std::string& command, json arguments,
                   std::shared_ptr<FakeWindow> window = nullptr) {
    // The sink is kept in sinks_ as well as in the responder, so its reply can still be read after
    // the call is over. Its index there is the call's number.
    auto sink = std::make_shared<RecordingSink>();
    sinks_.push_back(sink);
    vurn::bridge::Responder responder(
        [](std::function<void()> task) {
          // Runs the reply task directly on the thread that answers and reports it as accepted, so
          // a reply does not depend on the main loop being drained.
          task();
          return true;
        },
        sink);
    // The commands are registered under the `plugin:updater|` prefix, which is added here so that
    // tests can use the short names.
    app_->commands().route(vurn::bridge::Call{.command = "plugin:updater|" + command,
                                              .arguments = std::move(arguments),
                                              .window = window ? window : main_,
                                              .responder = responder});
    return sinks_.size() - 1;
  }

  // Plays the main loop until the call is answered.
  Answer answer(std::size_t index) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      // No real main loop runs in the test, so work queued for it moves on only when this loop
      // drains it. Draining has to go on for as long as the answer is awaited.
      platform_->drain();
      if (auto answered = sinks_.at(index)->answered()) {
        platform_->drain();  // channel messages sent before the answer
        return *answered;
      }
      std::this_thread::sleep_for(1ms);
    }
    // ADD_FAILURE does not stop the test, so the caller goes on with a default Answer.
    ADD_FAILURE() << "call " << index << " was not answered";
    return {};
  }

  Answer run(const std::string& command, json arguments) {
    return answer(call(command, std::move(arguments)));
  }

  // The key under which a manifest lists the package for the machine running the tests, so the
  // offered update matches on whatever platform they run.
  static std::string target_key() {
    return std::string(vurn::update::os_word()) + "-" + std::string(vurn::update::arch_word());
  }

  // The feed offers `version` with `package` at /pkg.
  void offer(const std::string& package, const std::string& version = "0.2.7",
             Route package_route = {}, std::optional<std::string> signature = std::nullopt) {
    // The counter gives each package a file of its own (package0, package1 and so on), so a later
    // offer does not overwrite the bytes of an earlier one.
    auto file = temp_ / ("package" + std::to_string(packages_++));
    vurn::test::write_file(file, package);
    package_route.body_file = file;
    server_->route("/pkg", package_route);
    // Without an explicit signature the package is signed correctly. Tests that need a mismatch
    // pass a signature made with the same key over other bytes.
    json entry = {{"url", server_->url("/pkg")},
                  {"signature", signature.value_or(key_->sign(package))}};
    serve_manifest(ordered_json{{"version", version}, {"platforms", {{target_key(), entry}}}});
  }

  void serve_manifest(const ordered_json& manifest) {
    server_->route("/latest.json", Route{.body = manifest.dump()});
  }

  // The handle of the update a plain check finds.
  std::uint32_t checked_rid() {
    // The feed must offer a newer version first. Otherwise the check answers null, and value() on
    // something that is no object throws.
    auto checked = run("check", json::object());
    EXPECT_TRUE(checked.success) << checked.text;
    return checked.value().value("rid", 0u);
  }

  json download_arguments(std::uint32_t rid, json extra = json::object()) {
    extra["rid"] = rid;
    // Each download gets a new channel number, and channel_messages() reads the latest one.
    // Calling this twice before reading would hide the first download's messages.
    extra["onEvent"] = "__CHANNEL__:" + std::to_string(++channels_);
    return extra;
  }

  // The messages of the last channel, in the order they were numbered.
  std::vector<json> channel_messages() const {
    // Picks the channel's messages out of the scripts run in the main window. With channel 3,
    // `__deliver("key",3,0,{"event":"Finished"})` is cut to `3,0,{...})`, then to `0,{...})`; 0
    // becomes the message number, and the text after its comma, less the closing bracket, is the
    // JSON.
    const std::string head = "window.vurnDesktop&&window.vurnDesktop.__deliver(\"";
    // The comma belongs to the prefix, so that channel 1 does not also match channel 12.
    const std::string prefix = std::to_string(channels_) + ",";
    // Sorted by message number, so the result does not depend on the order in which the scripts
    // ran.
    std::map<int, json> numbered;
    for (const auto& script : main_->scripts) {
      if (!script.starts_with(head)) continue;
      // Past the run's key.
      auto rest = script.substr(script.find("\",", head.size()) + 2);
      if (!rest.starts_with(prefix)) continue;
      rest = rest.substr(prefix.size());
      auto comma = rest.find(',');
      numbered[std::stoi(rest.substr(0, comma))] =
          json::parse(rest.substr(comma + 1, rest.size() - comma - 2));
    }
    std::vector<json> messages;
    for (auto& [index, message] : numbered) messages.push_back(std::move(message));
    return messages;
  }

  // The same text is expected for an unknown handle, one of the wrong kind and one that belongs to
  // another window.
  static std::string invalid_rid(std::uint32_t rid) {
    return "The resource id " + std::to_string(rid) + " is invalid.";
  }

  static std::string random_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    // A fixed formula keeps the bytes the same in each run: index 0 gives 13, and index 1 gives
    // 7932 % 251 = 151.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
    return bytes;
  }

  TempDir temp_;
  // Borrowed, like facility_: the application owns both objects, so these pointers are good only
  // while app_ lives.
  HandOffPlatform* platform_ = nullptr;
  std::shared_ptr<vurn::app::Application> app_;
  std::shared_ptr<vurn::update::AppUpdater> updater_;
  UpdaterFacility* facility_ = nullptr;
  std::shared_ptr<FakeWindow> main_;
  std::vector<std::shared_ptr<RecordingSink>> sinks_;
  int packages_ = 0;
  int channels_ = 0;
};

TEST_F(UpdaterPageCommands, TakesOnlyItsFourCommands) {
  for (const char* name : {"check", "download", "install", "download_and_install"})
    EXPECT_TRUE(app_->commands().contains(std::string("plugin:updater|") + name)) << name;
  // The error names the command without its plugin prefix.
  EXPECT_EQ(answer(call("restart", json::object())).value(), "Command restart not found");
}

TEST_F(UpdaterPageCommands, CheckAnswersNullWithoutANewerVersion) {
  server_->route("/latest.json", Route{.status = 204, .content_length = "none"});
  auto none = run("check", json::object());
  EXPECT_TRUE(none.success);
  EXPECT_EQ(none.text, "null");

  // The running version is 0.2.6 as well, and an equal version does not count as an update.
  offer("MZ", "0.2.6");
  EXPECT_EQ(run("check", json::object()).text, "null");
}

TEST_F(UpdaterPageCommands, CheckAnswersTheMetadataInItsOrderWithTheManifestAsReceived) {
  // `zeta` holds b before a, and the type is ordered_json, so any sorting on the way to the page
  // would show. The signature is no real one, which is enough here because a check does not verify
  // it.
  ordered_json manifest = {
      {"version", "v0.2.7"},
      {"notes", "Fixes"},
      {"pub_date", "2024-05-01T12:00:00.500+02:00"},
      {"platforms", {{target_key(), {{"url", server_->url("/pkg")}, {"signature", "s"}}}}},
      {"zeta", {{"b", 1}, {"a", 2}}},
  };
  serve_manifest(manifest);
  auto checked = run("check", json::object());
  ASSERT_TRUE(checked.success) << checked.text;
  auto rid = checked.value()["rid"].get<std::uint32_t>();
  // Compares the text itself, since comparing parsed objects would not notice a changed member
  // order. The date is rewritten, from .500 to .5, while rawJson keeps it as received.
  EXPECT_EQ(checked.text, (ordered_json{{"rid", rid},
                                        {"currentVersion", "0.2.6"},
                                        {"version", "0.2.7"},
                                        {"date", "2024-05-01T12:00:00.5+02:00"},
                                        {"body", "Fixes"},
                                        {"rawJson", manifest}})
                              .dump());

  // Each check keeps its own record under a new handle.
  EXPECT_NE(checked_rid(), rid);
}

TEST_F(UpdaterPageCommands, CheckOptionsChangeTheRequestAndTheRule) {
  // An older version is ignored by default and becomes an update only with allowDowngrades.
  offer("MZ", "0.2.5");
  EXPECT_EQ(run("check", json::object()).text, "null");
  auto downgrade = run("check", {{"allowDowngrades", true}});
  ASSERT_TRUE(downgrade.success) << downgrade.text;
  EXPECT_EQ(downgrade.value()["version"], "0.2.5");

  // The target option replaces the machine's own platform key. The manifest lists only the latter,
  // so the lookup fails even though a version was found.
  auto missing = run("check", {{"allowDowngrades", true}, {"target", "plan9-sparc"}});
  EXPECT_FALSE(missing.success);
  EXPECT_EQ(missing.value(),
            "the platform `plan9-sparc` was not found in the response `platforms` object");

  server_->reset();
  server_->route("/latest.json", Route{.status = 204, .content_length = "none"});
  // Names that differ only in case are one header. In a check the later value wins, so the feed
  // sees `rc` alone, and the page's Accept replaces the updater's own.
  auto headed =
      run("check",
          {{"headers",
            header_pairs({{"X-Channel", "beta"}, {"x-channel", "rc"}, {"Accept", "text/plain"}})}});
  ASSERT_TRUE(headed.success) << headed.text;
  auto sent = server_->requests().back()["headers"];
  EXPECT_EQ(sent["x-channel"], "rc");
  EXPECT_EQ(sent["accept"], "text/plain");
}

TEST_F(UpdaterPageCommands, CheckTimeoutIsTheWholeRequestsLimit) {
  // The feed answers after two seconds, so a limit of one runs out first. The error names the
  // manifest's address.
  server_->route("/latest.json", Route{.status = 204, .delay_seconds = 2});
  auto late = run("check", {{"timeout", 1}});
  EXPECT_FALSE(late.success);
  EXPECT_TRUE(late.value().get<std::string>().starts_with("error sending request for url (" +
                                                          server_->url("/latest.json")))
      << late.text;
}

TEST_F(UpdaterPageCommands, OptionsThatCannotBeUsedFailBeforeAnyRequest) {
  // A check could succeed against this offer, so the empty request list at the end shows that the
  // options were rejected before anything was sent.
  offer("MZ");
  struct Case {
    json arguments;
    std::string error;
  };
  // The cases range from values of the right type with unusable content to values of the wrong
  // type. The proxy's expected text comes from parse_url itself, so the page must receive that
  // error unchanged.
  const Case cases[] = {
      {{{"headers", header_pairs({{"Bad Name", "v"}})}}, "invalid HTTP header name"},
      {{{"headers", header_pairs({{"X-Ok", "a\x01"}})}}, "failed to parse header value"},
      {{{"proxy", "not a url"}}, vurn::codec::parse_url("not a url").error()},
      {{{"headers", "X-Ok: v"}},
       "invalid args `headers` for command `check`: invalid type: string \"X-Ok: v\", expected "
       "a sequence of [name, value] pairs"},
      {{{"headers", json::array({json::array({"X-Ok"})})}},
       "invalid args `headers` for command `check`: invalid type: sequence, expected a [name, "
       "value] pair of strings"},
      {{{"timeout", -1}},
       "invalid args `timeout` for command `check`: invalid value: integer `-1`, expected u64"},
      {{{"allowDowngrades", "yes"}},
       "invalid args `allowDowngrades` for command `check`: invalid type: string \"yes\", "
       "expected a boolean"},
  };
  for (const auto& c : cases) {
    auto failed = run("check", c.arguments);
    EXPECT_FALSE(failed.success) << c.arguments;
    EXPECT_EQ(failed.value(), c.error) << c.arguments;
  }
  EXPECT_TRUE(server_->requests().empty());
}

TEST_F(UpdaterPageCommands, DownloadSendsStartedProgressAndFinishedThenAnswersItsHandle) {
  const std::string package = "MZ" + random_bytes(300000);
  offer(package);
  auto rid = checked_rid();
  auto downloaded = run("download", download_arguments(rid));
  ASSERT_TRUE(downloaded.success) << downloaded.text;
  EXPECT_TRUE(downloaded.value().is_number_unsigned());
  // The downloaded bytes get a handle of their own, and the update's handle stays separate, as
  // install needs both.
  EXPECT_NE(downloaded.value(), rid);

  auto messages = channel_messages();
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages.front(),
            (json{{"event", "Started"}, {"data", {{"contentLength", package.size()}}}}));
  EXPECT_EQ(messages.back(), (json{{"event", "Finished"}}));
  // How the body is split into chunks is not fixed, so only the sum counts. The loop skips the
  // first and last messages, Started and Finished; the lengths between them must add up to 300002.
  std::size_t received = 0;
  for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
    EXPECT_EQ(messages[i]["event"], "Progress");
    received += messages[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(received, package.size());
}

TEST_F(UpdaterPageCommands, DownloadWithoutContentLengthOrBodyReportsWhatItKnows) {
  // Without a Content-Length header the size is unknown, and Started carries null in its place.
  offer("MZ installer", "0.2.7", Route{.content_length = "none"});
  ASSERT_TRUE(run("download", download_arguments(checked_rid())).success);
  EXPECT_EQ(channel_messages().front(),
            (json{{"event", "Started"}, {"data", {{"contentLength", nullptr}}}}));

  // An empty body brings no chunk, and no Started is sent either: Finished is the only message.
  // The empty package is correctly signed, so the download still succeeds.
  offer("");
  ASSERT_TRUE(run("download", download_arguments(checked_rid())).success);
  EXPECT_EQ(channel_messages(), (std::vector<json>{json{{"event", "Finished"}}}));
}

TEST_F(UpdaterPageCommands, WrongSignatureFailsAfterFinishedAndKeepsNoBytes) {
  // The right key signed other bytes, so the content fails the check and not the key.
  offer("MZ installer", "0.2.7", {}, key_->sign("MZ other"));
  auto rid = checked_rid();
  auto failed = run("download", download_arguments(rid));
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(failed.value(), "The signature verification failed");
  auto messages = channel_messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front()["event"], "Started");
  // Finished marks the end of the transfer and comes before the signature check, so a page must
  // wait for the answer to know whether the download is good.
  EXPECT_EQ(messages.back(), (json{{"event", "Finished"}}));

  // The next number would have named the bytes.
  auto install = run("install", {{"updateRid", rid}, {"bytesRid", rid + 1}});
  EXPECT_EQ(install.value(), invalid_rid(rid + 1));
}

TEST_F(UpdaterPageCommands, DownloadHeadersReplaceThoseOfTheCheckForThatDownload) {
  offer("MZ installer");
  auto checked = run("check", {{"headers", header_pairs({{"X-Check", "one"}})}});
  auto rid = checked.value()["rid"].get<std::uint32_t>();
  // Clears the log of the check's own request. The update found before stays usable under its
  // handle, and the package is offered again at the same path.
  server_->reset();
  offer("MZ installer");

  ASSERT_TRUE(run("download", download_arguments(rid)).success);
  EXPECT_EQ(server_->requests().back()["headers"]["x-check"], "one");

  // The download's headers replace the whole set given to the check, so x-check disappears. Unlike
  // in a check, repeated names are all sent, joined as `a, b`. The updater's own Accept header
  // stays.
  ASSERT_TRUE(run("download", download_arguments(
                                  rid, {{"headers", header_pairs({{"X-Dl", "a"}, {"x-dl", "b"}})}}))
                  .success);
  auto sent = server_->requests().back()["headers"];
  EXPECT_EQ(sent["x-dl"], "a, b");
  EXPECT_FALSE(sent.contains("x-check"));
  EXPECT_EQ(sent["accept"], "application/octet-stream");

  // Counted before the call so that a bad header value can be shown to fail without reaching the
  // server.
  auto requests = server_->requests().size();
  auto bad =
      run("download", download_arguments(rid, {{"headers", header_pairs({{"X-Dl", "\x01"}})}}));
  EXPECT_EQ(bad.value(), "failed to parse header value");
  EXPECT_EQ(server_->requests().size(), requests);
}

TEST_F(UpdaterPageCommands, DownloadTimeoutLimitsTheDownload) {
  // Only the package is delayed. The manifest answers at once, so the check inside the arguments
  // succeeds and the limit applies to the download alone.
  offer("MZ installer", "0.2.7", Route{.delay_seconds = 2});
  auto late = run("download", download_arguments(checked_rid(), {{"timeout", 1}}));
  EXPECT_FALSE(late.success);
  EXPECT_TRUE(late.value().get<std::string>().starts_with("error sending request for url ("))
      << late.text;
}

TEST_F(UpdaterPageCommands, HandlesMustNameTheRightThingInTheCallersWebView) {
  offer("MZ installer");
  auto rid = checked_rid();
  EXPECT_EQ(run("download", download_arguments(77)).value(), invalid_rid(77));

  auto bytes = run("download", download_arguments(rid)).value().get<std::uint32_t>();
  // Here the bytes' handle is given as the update. It exists but names the wrong kind of thing,
  // and the answer is the same as for an unknown number.
  EXPECT_EQ(run("install", {{"updateRid", bytes}, {"bytesRid", bytes}}).value(),
            invalid_rid(bytes));
  EXPECT_EQ(run("install", {{"updateRid", rid}, {"bytesRid", rid}}).value(), invalid_rid(rid));
  EXPECT_EQ(run("download", download_arguments(bytes)).value(), invalid_rid(bytes));

  auto other = open_window("other");
  // Both numbers are valid in the main window but belong to it, so the other window cannot use
  // them. The error names the update's handle, which is looked up first.
  auto from_other = answer(call("install", {{"updateRid", rid}, {"bytesRid", bytes}}, other));
  EXPECT_EQ(from_other.value(), invalid_rid(rid));
}

TEST_F(UpdaterPageCommands, ArgumentsOfTheWrongKindFailWithTheBridgesText) {
  struct Case {
    const char* command;
    json arguments;
    std::string error;
  };
  // No check has run in this test, so these numbers name nothing. The expected errors speak of the
  // arguments all the same: they are read in full before a handle is looked up.
  const Case cases[] = {
      {"download", json::object(),
       "invalid args `rid` for command `download`: command download missing required key rid"},
      {"download",
       {{"rid", 1}},
       "invalid args `onEvent` for command `download`: command download missing required key "
       "onEvent"},
      {"download_and_install",
       {{"rid", 1}, {"onEvent", "progress"}},
       "invalid args `onEvent` for command `download_and_install`: invalid value: string "
       "\"progress\", expected a channel created by the page"},
      {"install",
       {{"updateRid", 1.5}, {"bytesRid", 2}},
       "invalid args `updateRid` for command `install`: invalid type: floating point `1.5`, "
       "expected u32"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.command, c.arguments).value(), c.error) << c.command;
}

TEST_F(UpdaterPageCommands, AFailedInstallLeavesBothHandlesValid) {
  // Correctly signed, so the download succeeds and the failure comes only when the installer's
  // format is examined.
  offer("not an installer");
  auto rid = checked_rid();
  auto bytes = run("download", download_arguments(rid)).value().get<std::uint32_t>();
  // The second attempt must fail with the same text. Had the first one used up a handle, it would
  // report an invalid resource id.
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_EQ(run("install", {{"updateRid", rid}, {"bytesRid", bytes}}).value(),
              "invalid updater binary format");
  EXPECT_TRUE(platform_->hand_off.starts.empty());
}

TEST_F(UpdaterPageCommands, DownloadAndInstallReportsEventsThenTheFailure) {
  offer("MZ installer", "0.2.7", {}, key_->sign("MZ other"));
  auto failed = run("download_and_install", download_arguments(checked_rid()));
  EXPECT_EQ(failed.value(), "The signature verification failed");
  EXPECT_EQ(channel_messages().back(), (json{{"event", "Finished"}}));
  // Downloading and installing in one call must not skip the signature check: with a bad signature
  // no installer is started.
  EXPECT_TRUE(platform_->hand_off.starts.empty());
}

TEST_F(UpdaterPageCommands, HandlesGoWithTheirWebViewAndAtTheEnd) {
  offer("MZ installer");
  auto rid = checked_rid();
  // The facility is told directly, while the window object itself stays usable, so the same window
  // can ask again and find its handle gone.
  facility_->on_window_destroyed(*main_);
  EXPECT_EQ(run("download", download_arguments(rid)).value(), invalid_rid(rid));

  // The first handle is already gone, so a new one is needed to show that the pre-exit hook clears
  // handles too.
  rid = checked_rid();
  facility_->on_pre_exit();
  EXPECT_EQ(run("download", download_arguments(rid)).value(), invalid_rid(rid));
}

// Last of the suite's work for a worker: the hand-off parks it.
TEST_F(UpdaterPageCommands, InstallHandsTheVerifiedPackageToTheInstallerAndEnds) {
  const std::string package = "MZ" + random_bytes(5000);
  offer(package);
  auto rid = checked_rid();
  auto bytes = run("download", download_arguments(rid)).value().get<std::uint32_t>();
  // Uses call() and not run(), because a successful install never answers and run() would wait out
  // its deadline and fail.
  auto installing = call("install", {{"updateRid", rid}, {"bytesRid", bytes}});

  // Also makes it correct to read the fake's records below: the worker wrote them before it stored
  // the exit code under the mutex, and it stays parked afterwards. An empty result differs from 0
  // and fails.
  EXPECT_EQ(platform_->hand_off.wait_for_exit(), 0);
  auto& system = platform_->hand_off;
  ASSERT_EQ(system.starts.size(), 1u);
  const std::filesystem::path& file = system.starts[0].file;
  EXPECT_EQ(system.starts[0].parameters, "/P /R /UPDATE /ARGS");
  EXPECT_EQ(file.filename(), "Vurn-0.2.7-installer.exe");
  EXPECT_TRUE(file.parent_path().filename().string().starts_with("Vurn-0.2.7-updater-"));
  // The full path is the temporary directory, then the fresh updater directory, then the
  // installer, so the parent's parent is the temporary directory.
  EXPECT_EQ(file.parent_path().parent_path(), temp_.path());
  EXPECT_EQ(vurn::test::read_file(file), package);
  // The program ended instead of answering, after its pre-exit hook let go
  // of the handles.
  EXPECT_FALSE(sinks_[installing]->answered());
  EXPECT_EQ(run("download", download_arguments(rid)).value(), invalid_rid(rid));
}

}  // namespace
